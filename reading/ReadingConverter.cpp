/*
 * Gives callers the reading converter by reference, throwing Failure when none is held.
 */
#include "ReadingConverter.h"

#include "Failure.h"

namespace fumikura {

ReadingConverter& require(const std::unique_ptr<ReadingConverter>& converter) {
    if (!converter)
        throw Failure(QStringLiteral("読みがなの変換サービスを使えません。"));
    return *converter;
}

} // namespace fumikura
