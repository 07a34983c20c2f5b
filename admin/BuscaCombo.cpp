/*
 * Picks the first combo item (letter case ignored) that starts with the letters and digits typed.
 * Keys join the prefix while they come less than 500 ms apart.
 */
#include "admin/BuscaCombo.h"

#include "platform/Text.h"

namespace admin {

std::optional<int> TBuscaCombo::Tecla(char ch, platform::TDateTime agora, const std::vector<std::string>& itens) {
  const bool letraOuDigito = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  if (!letraOuDigito) return std::nullopt;
  // A LastTimeKeydown of 0 marks the first key. For example, "S" then "P" 200 ms apart search for
  // "SP".
  if (LastTimeKeydown == 0 || platform::MilliSecondsBetween(agora, LastTimeKeydown) >= 500)
    Keys = std::string(1, ch);
  else
    Keys += ch;
  LastTimeKeydown = agora;
  const std::string prefixo = platform::AnsiUpperCase(Keys);
  for (std::size_t i = 0; i < itens.size(); ++i)
    if (platform::AnsiUpperCase(itens[i]).compare(0, prefixo.size(), prefixo) == 0) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace admin
