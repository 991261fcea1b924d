#pragma once

#include <QString>

namespace fumikura::proofread {

// `base` (a verb or adjective in its dictionary form, of IPADIC conjugation type `type`) in the
// conjugated form `form` (IPADIC's names: 未然形, 連用形, 連用タ接続, 仮定形…). Used to fit a
// correction to the words around it: 「的を射る」 in the place of 「的を得て」 becomes
// 「的を射て」. Empty when the type or the form is not one this knows.
QString inflect(const QString& base, const QString& type, const QString& form);

} // namespace fumikura::proofread
