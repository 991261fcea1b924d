/*
 * Loads a MeCab model for a pair of system and user dictionary paths and keeps it in a
 * process-wide cache, so every later call with the same pair gets the same shared model. A model
 * that fails to load, or whose dictionary charset is not UTF-8, raises a Failure naming the
 * dictionary and is not cached, so the next call tries again.
 */
#include "MecabModel.h"

#include "Failure.h"

#include <QMap>
#include <mecab.h>
#include <mutex>
#include <string_view>

namespace fumikura {

std::shared_ptr<MeCab::Model> sharedMecabModel(const QString& dictionary,
                                               const QString& userDictionary,
                                               const MecabDictionaryNames& names) {
    static std::mutex mutex;
    static QMap<std::pair<QString, QString>, std::shared_ptr<MeCab::Model>> models;
    // The lock is held through loading, so two threads asking for a new pair never both build it.
    std::lock_guard lock(mutex);
    const std::pair key(dictionary, userDictionary);
    if (auto found = models.constFind(key); found != models.constEnd())
        return *found;

    // The resource file is /dev/null: the dictionaries are the ones named here.
    QByteArray folder = dictionary.toLocal8Bit(), user = userDictionary.toLocal8Bit();
    char program[] = "fumikura", rcOption[] = "-r", rcFile[] = "/dev/null", dicOption[] = "-d",
         userOption[] = "-u";
    char* argv[] = {program, rcOption, rcFile, dicOption, folder.data(), userOption, user.data()};
    // With no user dictionary only the first five arguments are passed, which leaves the -u pair
    // out.
    std::shared_ptr<MeCab::Model> model(MeCab::createModel(user.isEmpty() ? 5 : 7, argv));
    // Which of the two failed: the user dictionary only when the system one loads without it.
    if (!model && !userDictionary.isEmpty() &&
        std::unique_ptr<MeCab::Model>(MeCab::createModel(5, argv)))
        throw Failure(QStringLiteral("%1（%2）を読み込めませんでした。"
                                     "プログラムを入れ直してください。")
                          .arg(names.userDictionary, userDictionary));
    if (!model)
        throw Failure(
            QStringLiteral("%1（%2）を読み込めませんでした。").arg(names.dictionary, dictionary));
    const MeCab::DictionaryInfo* info = model->dictionary_info();
    const std::string_view charset = info && info->charset ? info->charset : "";
    // A missing dictionary info or charset compares as empty and fails this check.
    if (charset != "UTF-8" && charset != "utf-8" && charset != "utf8")
        throw Failure(QStringLiteral("%1（%2）の文字コードが UTF-8 ではありません。")
                          .arg(names.dictionary, dictionary));
    models.insert(key, model);
    return model;
}

} // namespace fumikura
