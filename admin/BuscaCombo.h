#pragma once
// Type-ahead of the register's combo boxes: letters and digits typed within
// 500 ms of each other form a prefix, and the first item that starts with
// it (letter case ignored) is selected. A pause of 500 ms or more starts a
// new prefix.
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace admin {

class TBuscaCombo {
 public:
  // What a key does: the index of the item to select; nothing when the
  // combo box should handle the key itself (not a letter or digit, or no
  // item matches).
  std::optional<int> Tecla(char ch, platform::TDateTime agora, const std::vector<std::string>& itens);

  platform::TDateTime LastTimeKeydown = 0;  // when the last letter or digit came
  std::string Keys;                         // the prefix typed so far
};

}  // namespace admin
