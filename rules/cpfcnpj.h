#pragma once
// The layout of a CPF or a CNPJ as the boxes show and store it.
#include <QString>

namespace cpfcnpj {

// Drops every ".", "-" and "/" of the text; when 11 characters remain they
// are laid out as a CPF (123.456.789-09), when 14 remain as a CNPJ
// (12.345.678/0001-95), otherwise the stripped text is the result. Any
// character counts, blanks and letters included, so an alphanumeric CNPJ
// such as 12ABC34501DE35 is laid out like a numeric one. Nothing is checked:
// no check digits, no messages. A character outside the Basic Multilingual
// Plane (a surrogate pair in the QString) counts as one character and is
// never split.
QString formatar(const QString& texto);

}  // namespace cpfcnpj
