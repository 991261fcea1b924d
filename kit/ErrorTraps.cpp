/*
 * Turns a captured exception into the message shown to the user, from a Failure's own text down to
 * a generic notice.
 */
#include "ErrorTraps.h"

#include "Failure.h"

#include <new>

namespace fumikura {

QString describeFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        return f.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("メモリが足りないため、操作を中止しました。"
                              "ほかのプログラムを閉じてから、もう一度お試しください。");
    } catch (const std::exception& e) {
        return QStringLiteral("予期しない問題が起きたため、操作を中止しました。\n（詳細：%1）")
            .arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("予期しない問題が起きたため、操作を中止しました。");
    }
}

} // namespace fumikura
