// The keyring store against a real Secret Service (gnome-keyring-daemon on a private bus, see
// KeyringSession.h), read and written independently with the secret-tool command.

#include "PasswordStore.h"

#include "KeyringSession.h"
#include "QtPrinters.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <gtest/gtest.h>

using namespace fumikura;
using fumikura::testing::keyringExpected;
using fumikura::testing::keyringLookup;
using fumikura::testing::keyringStore;

namespace {

// The service name the tests pass to the secret-tool helpers; it has to match the service a
// default-constructed PasswordStore files under, or every independent lookup would find nothing
// even after a successful write.
const QString kService = QStringLiteral("Fumikura");

// Copies the secret's bytes into a std::string so that EXPECT_EQ can compare them with a literal
// and print both sides on failure.
std::string bytes(const smtp::Secret& secret) {
    return std::string(secret.view());
}

// Each test gets a fresh default-constructed store, so every entry it writes is filed under the
// default service that kService names.
class PasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all when this run has no keyring,
        // where every call would report Unavailable.
        if (!keyringExpected())
            GTEST_SKIP() << "this test program runs without a keyring";
    }
    PasswordStore store_;
};

// One entry's whole life, with each step checked from outside through secret-tool as well as
// through the store: absent, written, read back, overwritten, removed, and removed again.
TEST_F(PasswordStoreTest, keepsReadsReplacesAndRemovesAPassword) {
    const QString key = QStringLiteral("smtp://taro%40example.jp@smtp.example.jp:587");
    EXPECT_EQ(store_.read(key).status, PasswordStore::Status::Missing);

    // Includes characters outside the Basic Multilingual Plane and a precomposed accent, so the
    // check catches any change to the bytes on the way into and out of the keyring.
    const std::string first = "ひみつ𠮷🔑é";
    ASSERT_TRUE(store_.write(key, smtp::Secret(first)));
    EXPECT_EQ(keyringLookup(kService, key), QByteArray::fromStdString(first));
    PasswordStore::Lookup found = store_.read(key);
    ASSERT_EQ(found.status, PasswordStore::Status::Found);
    EXPECT_EQ(bytes(found.password), first);

    // A second write under the same key has to replace the first; the independent lookup returning
    // only "second" shows no second entry was added beside it.
    ASSERT_TRUE(store_.write(key, smtp::Secret("second")));
    EXPECT_EQ(keyringLookup(kService, key), QByteArray("second"));

    ASSERT_TRUE(store_.remove(key));
    EXPECT_EQ(keyringLookup(kService, key), std::nullopt);
    EXPECT_EQ(store_.read(key).status, PasswordStore::Status::Missing);
    EXPECT_TRUE(store_.remove(key)) << "removing what is not there counts as done";
}

// The entry is filed by secret-tool, not by the store, so this shows the store looks entries up by
// the same attributes another program uses.
TEST_F(PasswordStoreTest, readsWhatAnotherProgramFiledTheSameWay) {
    const QString key = QStringLiteral("smtp://hanako@smtp.example.jp:465");
    keyringStore(kService, key, "パス word");
    PasswordStore::Lookup found = store_.read(key);
    ASSERT_EQ(found.status, PasswordStore::Status::Found);
    EXPECT_EQ(bytes(found.password), "パス word");
    // Another service's entry under the same key is not ours.
    EXPECT_EQ(PasswordStore(QStringLiteral("Other")).read(key).status,
              PasswordStore::Status::Missing);
}

TEST_F(PasswordStoreTest, aWriteThatKeptNothingIsNoSuccess) {
    // With the login collection gone there is no default collection to keep a password in, and
    // no prompt can make one: the write fails, and nothing is kept anywhere else.
    const QDBusReply<QDBusObjectPath> prompt =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"),
            QStringLiteral("/org/freedesktop/secrets/collection/login"),
            QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Delete")));
    // Per the Secret Service API, Delete answers with a prompt path; "/" means the collection was
    // deleted at once, with no prompt left to answer.
    ASSERT_TRUE(prompt.isValid()) << prompt.error().message().toStdString();
    ASSERT_EQ(prompt.value().path(), QStringLiteral("/")) << "deleting asked for a prompt";

    const QString key = QStringLiteral("smtp://taro%40example.jp@smtp.example.jp:587");
    // With no default collection the write has to report failure rather than true, and the lookup
    // afterwards confirms nothing was filed anywhere.
    EXPECT_FALSE(store_.write(key, smtp::Secret("password")));
    EXPECT_EQ(keyringLookup(kService, key), std::nullopt);
}

// Each case differs from another in just the host, the port or the login, so each of them must
// change the key; the login is percent-encoded ("@" as %40, ":" as %3A, "%" as %25, "/" as %2F,
// non-ASCII byte by byte in UTF-8) and an IPv6 host is bracketed before the port.
TEST(KeyringKey, tellsServerPortAndLoginApart) {
    const struct {
        smtp::Account account;
        const char* key;
    } cases[] = {
        {{"smtp.example.jp", 587, "taro@example.jp", ""},
         "smtp://taro%40example.jp@smtp.example.jp:587"},
        {{"smtp.example.jp", 465, "taro@example.jp", ""},
         "smtp://taro%40example.jp@smtp.example.jp:465"},
        {{"smtp.example.jp", 587, "taro", ""}, "smtp://taro@smtp.example.jp:587"},
        {{"mail.example.jp", 587, "taro", ""}, "smtp://taro@mail.example.jp:587"},
        {{"2001:db8::25", 587, "a:b%c/d", ""}, "smtp://a%3Ab%25c%2Fd@[2001:db8::25]:587"},
        {{"smtp.example.jp", 587, "太郎", ""}, "smtp://%E5%A4%AA%E9%83%8E@smtp.example.jp:587"},
    };
    for (const auto& c : cases) {
        // Names the expected key in any failure message, so a failing case can be told apart from
        // the others in the loop.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(keyringKey(c.account), QString::fromUtf8(c.key));
    }
}

// Runs only in a program without a keyring; there read reports Unavailable rather than Missing,
// and remove returns false, unlike removing an absent entry from a working keyring.
TEST(NoKeyringStore, saysTheKeyringIsUnavailable) {
    if (keyringExpected())
        GTEST_SKIP() << "run alone (--gtest_filter=NoKeyring*): this run has a keyring";
    const PasswordStore store;
    const QString key = QStringLiteral("smtp://taro@smtp.example.jp:587");
    EXPECT_EQ(store.read(key).status, PasswordStore::Status::Unavailable);
    EXPECT_FALSE(store.write(key, smtp::Secret("password")));
    EXPECT_FALSE(store.remove(key));
}

} // namespace
