#pragma once
// The CPF/CNPJ boxes of the client register, the issuer register and the
// receipt editor warn on leaving a number whose check digits are wrong.
namespace widgets {

class TextBox;

// After the box's own exit step (set it first), a complete CPF or CNPJ
// whose check digits are wrong shows "CPF … inválido: confira os dígitos."
// and the focus goes back to the box. Only a warning: the number stays as
// typed and can be saved (a foreign document, or the client's own mistake
// copied on purpose), and leaving again with the same number says nothing.
void warnOfInvalidCpfCnpj(TextBox* box);

}  // namespace widgets
