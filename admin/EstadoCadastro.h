#pragma once
// The state of a register window's data page.
namespace admin {

// TInsert while a new record is entered, TAlterando while a listed one is edited.
enum class TState { TInsert, TAlterando };

}  // namespace admin
