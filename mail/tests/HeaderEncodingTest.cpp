#include "HeaderEncoding.h"

#include "Utf8.h"

#include <QByteArray>
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace fumikura::smtp {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The text of one encoded-word, or a test failure when it is neither "=?UTF-8?B?...?=" nor
// "=?UTF-8?Q?...?=" (with only letters, digits, "!*+-/", "_" and "=XX" in it).
std::string decodedWord(const std::string& word) {
    static const std::regex bForm(R"(=\?UTF-8\?B\?([A-Za-z0-9+/]*={0,2})\?=)");
    static const std::regex qForm(R"(=\?UTF-8\?Q\?((?:[A-Za-z0-9!*+/_-]|=[0-9A-F]{2})*)\?=)");
    std::smatch match;
    if (std::regex_match(word, match, bForm)) {
        return QByteArray::fromBase64(QByteArray::fromStdString(match[1].str()),
                                      QByteArray::AbortOnBase64DecodingErrors)
            .toStdString();
    }
    if (std::regex_match(word, match, qForm)) {
        std::string text;
        const std::string q = match[1].str();
        for (std::size_t i = 0; i < q.size(); ++i) {
            if (q[i] == '_')
                text += ' ';
            else if (q[i] == '=')
                text += static_cast<char>(std::stoi(q.substr(i + 1, 2), nullptr, 16)), i += 2;
            else
                text += q[i];
        }
        return text;
    }
    ADD_FAILURE() << "not a UTF-8 B or Q encoded-word: " << word;
    return {};
}

// What a reader built on GMime shows for `words` in a header field.
std::string gmimeReading(const std::vector<std::string>& words) {
    g_mime_init();
    std::string field;
    for (const std::string& word : words)
        field += (field.empty() ? "" : "\r\n ") + word;
    char* decoded = g_mime_utils_header_decode_text(nullptr, field.c_str());
    std::string text(decoded);
    g_free(decoded);
    return text;
}

bool isWellFormed(const std::string& text) {
    return utf8::sanitized(text) == text;
}

// Texts of the kinds a Japanese user types: kanji and kana with ASCII and spaces, circled digits,
// the wave dash, half-width kana, a character outside the BMP (𠮷) and emoji, at the lengths of a
// short and a very long subject.
const std::string mixed30 = "4月の旅行 ①集合は駅の改札～ﾃｽﾄ 𠮷野家で昼食 😀 OK";
const std::string meeting = "会議の議事録（第3回）を送ります。ご確認ください 🍣🍺 ";
const std::string greeting = "お世話になっております。ｱｲｳｴｵ ①②③～〜 "
                             "𠮷 👨‍👩‍👧 abc def ";
const std::vector<std::string> samples = {
    "あ", mixed30, repeated(meeting, 4), // about 100 characters
    repeated(greeting, 10),              // about 300
};

TEST(EncodeWords, giveShortUtf8WordsSplitOnlyBetweenCharacters) {
    for (const std::string& text : samples) {
        for (const std::size_t first : {std::size_t{75}, std::size_t{67}, std::size_t{20}}) {
            SCOPED_TRACE(text + " / first word at most " + std::to_string(first));
            const std::vector<std::string> words = encodeWords(text, first);
            ASSERT_FALSE(words.empty());
            std::string joined;
            for (std::size_t i = 0; i < words.size(); ++i) {
                // A "Q" word needs 24 characters for one character of four bytes; a smaller
                // first word counts as a full one, as it does for "B" below 20.
                const bool q = words[i].rfind("=?UTF-8?Q?", 0) == 0;
                const std::size_t limit =
                    i == 0 && !(q && first < 24) ? first : maxEncodedWordLength;
                EXPECT_LE(words[i].size(), limit) << words[i];
                // Base64 padding only in the last word (see the GMime test below).
                if (i + 1 < words.size() && words[i].rfind("=?UTF-8?B?", 0) == 0) {
                    EXPECT_EQ(words[i].find('=', 10), words[i].size() - 2) << words[i];
                }
                const std::string decoded = decodedWord(words[i]);
                EXPECT_TRUE(isWellFormed(decoded)) << "word " << i << " splits a character";
                joined += decoded;
            }
            EXPECT_EQ(joined, text);
        }
    }
}

// GMime (3.2) decodes the words of a run as one base64 stream, so padding inside the run lost
// everything after it: "a" and forty あ came back as "a" and fourteen.
TEST(EncodeWords, readersBuiltOnGMimeGetTheWholeText) {
    const std::vector<std::string> texts = {
        "a" + repeated("あ", 40),
        "1" + repeated("月", 30) + "の予定",
        "10月の会議のお知らせとお願い（出欠のご返事をお願いします）",
        "Re: " + repeated("お見積りの件について", 3),
        repeated("😀", 20) + "x" + repeated("漢", 20),
        mixed30,
        repeated(meeting, 4),
        repeated(greeting, 10),
    };
    for (const std::string& text : texts) {
        for (const std::size_t first : {std::size_t{75}, std::size_t{67}, std::size_t{20}}) {
            SCOPED_TRACE(text + " / first word at most " + std::to_string(first));
            const std::vector<std::string> words = encodeWords(text, first);
            EXPECT_EQ(gmimeReading(words), text);
            std::string joined;
            for (const std::string& word : words)
                joined += decodedWord(word);
            EXPECT_EQ(joined, text);
        }
    }
    // Where it can, the encoder stays with the shorter "B" words.
    for (const std::string& word : encodeWords(repeated("会議の議事録をお送りします。", 6)))
        EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u) << word;
}

TEST(EncodeWords, replaceMalformedUtf8AndTreatTooSmallFirstWordsAsFull) {
    const std::string malformed = "a\xE3\x81"          // a cut sequence
                                  "b\xED\xA0\xBD"      // a UTF-16 surrogate
                                  "c\xC0\xAF"          // an over-long "/"
                                  "d\xF4\x90\x80\x80"; // above U+10FFFF
    std::string joined;
    for (const std::string& word : encodeWords(malformed))
        joined += decodedWord(word);
    EXPECT_TRUE(isWellFormed(joined));
    EXPECT_EQ(joined.find_first_of("abcd"), 0u);
    EXPECT_NE(joined.find("\xEF\xBF\xBD"), std::string::npos);

    EXPECT_TRUE(encodeWords("").empty());
    const std::vector<std::string> words = encodeWords(repeated("漢", 40), 5);
    EXPECT_GT(words.front().size(), 60u); // the caller starts these on a new line
}

TEST(UnstructuredField, keepsPlainAsciiReadableAndFoldsItAtSpaces) {
    const std::string text = repeated("Quarterly report ", 8) + "end";
    const std::string field = unstructuredField("Subject", text);
    EXPECT_EQ(field.find("=?"), std::string::npos);
    EXPECT_EQ(field.rfind("Subject: Quarterly", 0), 0u);
    std::string unfolded;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = field.find("\r\n", start);
        const std::string line = field.substr(start, end - start);
        EXPECT_LE(line.size(), maxHeaderLineLength) << line;
        unfolded += line;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    EXPECT_EQ(unfolded, "Subject: " + text);
}

// The field unfolded as RFC 5322 unfolds it: each line break taken out.
std::string unfolded(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field.compare(i, 2, "\r\n") == 0)
            ++i;
        else
            out += field[i];
    }
    return out;
}

// The field unfolded as mutt unfolds it: a line break and the white space around it become one
// space.
std::string unfoldedByMutt(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field.compare(i, 2, "\r\n") != 0) {
            out += field[i];
            continue;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        for (i += 2; i < field.size() && field[i] == ' ';)
            ++i;
        out += ' ';
        --i;
    }
    return out;
}

// The Subject as a reader built on GMime shows it, from a message with this field.
std::string gmimeSubject(const std::string& field) {
    g_mime_init();
    const std::string message = field + "\r\n\r\nbody\r\n";
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    const char* subject = parsed ? g_mime_message_get_subject(parsed) : nullptr;
    std::string text = subject ? subject : "(none)";
    if (parsed)
        g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
    return text;
}

std::string trimmedSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Checks the lines of a folded field: at most 76 characters, each fold a line break before a
// space, with no line of white space only.
void expectFoldedLines(const std::string& field) {
    std::size_t lineStart = 0;
    for (std::size_t pos = field.find_first_of("\r\n"); pos != std::string::npos;
         pos = field.find_first_of("\r\n", pos + 3)) {
        EXPECT_EQ(field.compare(pos, 3, "\r\n "), 0) << field;
        EXPECT_LE(pos - lineStart, maxHeaderLineLength) << field;
        EXPECT_NE(field.find_first_not_of(' ', pos + 2), field.find("\r\n", pos + 2)) << field;
        lineStart = pos + 2;
    }
    EXPECT_LE(field.size() - lineStart, maxHeaderLineLength) << field;
}

// Plain ASCII goes as it is, however its spaces fall and whatever "=?" it holds that readers do not
// decode: an encoded subject of plain ASCII is a sign of spam to filters (rspamd's
// SUBJ_EXCESS_BASE64). Folds go only where a single space stands between two words, so unfolding
// gives every space back, also where a reader turns a fold into one space as mutt does. Readers
// show a subject without the spaces at its ends (GMime drops both, Python's email the leading
// ones), as for any message.
TEST(UnstructuredField, writesPlainAsciiAsItIsFoldedOnlyAtSingleSpaces) {
    const std::string cases[] = {
        "  two  spaces ",
        "trailing  ",
        "Price =? unknown",
        "x ?= y =? z",
        "=?x?=",
        "=?utf-8?x?abc?=", // not B or Q: no reader decodes it
        "a=?b",
        "Hello\r\nBcc: victim@example.jp", // control characters become spaces
        "tab\there",
        repeated("Minutes  of the  meeting  ", 5) + "end",
        std::string(67, 'x') + " tail", // the longest word that fits after "Subject: "
        "a " + std::string(75, 'y') + " " + std::string(70, 'z'), // a word that fills a line
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string shown = text;
        for (char& c : shown)
            c = c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
        const std::string field = unstructuredField("Subject", text);
        EXPECT_EQ(field.find("=?UTF-8?"), std::string::npos) << field;
        EXPECT_EQ(unfolded(field), "Subject: " + shown);
        EXPECT_EQ(unfoldedByMutt(field), "Subject: " + shown);
        expectFoldedLines(field);
        EXPECT_EQ(gmimeSubject(field), trimmedSpaces(shown)) << field;
    }
    EXPECT_NE(unstructuredField("Subject", cases[9]).find("\r\n"), std::string::npos);
}

// Encoded-words for text that is not ASCII, for runs that readers decode as encoded-words (Python's
// email and GMime decode "=?charset?B|Q?…?=" also inside a word or with spaces in it), and for
// text that cannot be folded at single spaces into lines of 76 characters.
TEST(UnstructuredField, encodesWhatPlainTextWouldLoseOrMisread) {
    const std::string cases[] = {
        "会議のお知らせ",
        "=?utf-8?q?x?=",
        "looks like =?UTF-8?B?eA==?= a word",
        "a=?utf-8?q?x?=b",
        "see =?foo?Q?a b?= here",
        repeated("x", 80),
        std::string(68, 'x') + " tail", // too long to follow "Subject: "
        "a" + std::string(100, ' ') + "b",
        repeated("two  spaces  ", 7), // no single space to fold at
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string field = unstructuredField("Subject", text);
        std::string decoded;
        for (std::size_t pos = field.find("=?UTF-8?"); pos != std::string::npos;
             pos = field.find("=?UTF-8?", pos + 1)) {
            const std::size_t end = field.find("?=", pos + 10);
            decoded += decodedWord(field.substr(pos, end + 2 - pos));
        }
        EXPECT_EQ(decoded, text) << field;
        expectFoldedLines(field);
        EXPECT_EQ(gmimeSubject(field), text) << field;
    }
}

TEST(PhraseTokens, quoteOrEncodeDisplayNamesAsNeeded) {
    EXPECT_EQ(phraseTokens("Taro Yamada", 6), (std::vector<std::string>{"Taro", "Yamada"}));
    EXPECT_EQ(phraseTokens("Yamada, \"Taro\"", 6),
              (std::vector<std::string>{"\"Yamada, \\\"Taro\\\"\""}));
    EXPECT_TRUE(phraseTokens("", 6).empty());

    const std::vector<std::string> words = phraseTokens("山田 太郎（営業部）\r\nBcc: x", 6);
    ASSERT_FALSE(words.empty());
    EXPECT_LE(words.front().size() + 6, maxHeaderLineLength);
    std::string decoded;
    for (const std::string& word : words)
        decoded += decodedWord(word);
    EXPECT_EQ(decoded, "山田 太郎（営業部）  Bcc: x");
}

TEST(ExtendedParameter, splitsLongNamesIntoContinuationsBetweenCharacters) {
    const std::vector<std::string> names = {
        "見積書.pdf",
        "2025年度 第1四半期 営業報告書（最終版）①～③ ｶﾀｶﾅ 𠮷田さん分 😀.xlsx",
        "report 100% 'final' *v2*.txt",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> pieces = extendedParameter("filename", name);
        ASSERT_FALSE(pieces.empty());
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string& piece = pieces[i];
            // " " + piece + ";" fits on a header line.
            EXPECT_LE(piece.size() + 2, maxHeaderLineLength) << piece;
            const std::string head = pieces.size() == 1 ? std::string("filename*=UTF-8''")
                                                        : "filename*" + std::to_string(i) +
                                                              "*=" + (i == 0 ? "UTF-8''" : "");
            ASSERT_EQ(piece.rfind(head, 0), 0u) << piece;
            const std::string value = piece.substr(head.size());
            EXPECT_EQ(value.find_first_of(" \"'*;()<>@,:\\/[]?="), std::string::npos) << value;
            const std::string decoded =
                QByteArray::fromPercentEncoding(QByteArray::fromStdString(value)).toStdString();
            EXPECT_TRUE(isWellFormed(decoded)) << "piece " << i << " splits a character";
            joined += decoded;
        }
        EXPECT_EQ(joined, name);
    }
    EXPECT_GT(extendedParameter("filename", names[1]).size(), 2u);
}

TEST(Base64, matchesTheRfc4648Vectors) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("foob"), "Zm9vYg==");
    EXPECT_EQ(base64("fooba"), "Zm9vYmE=");
    EXPECT_EQ(base64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64(std::string("\xFF\xFE\x00", 3)), "//4A");
}

} // namespace
} // namespace fumikura::smtp
