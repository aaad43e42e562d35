#pragma once
// The layout of a CPF or a CNPJ as the boxes show and store it, and the
// check of its two check digits: the registers, the receipt editor, the
// clients' import and pravolin-cli all ask here.
#include <QString>

#include <optional>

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

// The text without its ".", "-", "/" and blanks: what is checked and what
// the import stores.
QString semPontuacao(const QString& texto);

// 11 digits whose two check digits (modulo 11, weights 10..2 and 11..2)
// are right; a sequence of one repeated digit is never a CPF.
bool cpfValido(const QString& digitos);
// 14 characters: 12 digits or capital letters (the alphanumeric CNPJ), each
// worth its code minus 48, then two check digits (modulo 11, weights 2 to 9
// from the right, again and again); one repeated digit is never a CNPJ.
bool cnpjValido(const QString& caracteres);

enum class Documento { Cpf, Cnpj };
struct Conferencia {
    Documento documento;
    bool valido;
};
// A box's text checked: nothing when it is not a complete number (not 11
// or 14 characters once the punctuation is dropped: still being typed, or
// something else), else which document it is and whether it holds.
std::optional<Conferencia> conferir(const QString& texto);

// "CPF 123.456.789-00 inválido: confira os dígitos." for a complete number
// whose check digits are wrong; empty otherwise.
QString avisoDeInvalido(const QString& texto);

}  // namespace cpfcnpj
