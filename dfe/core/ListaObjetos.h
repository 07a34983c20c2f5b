#pragma once
// An owning list of objects with the operations of the message and model
// collections: New appends a fresh item and returns it, Add and Insert take
// an item over, Items reads (and SetItems replaces) by zero-based index, a
// bad index throwing EVORuException "Índice de lista fora dos limites (n)",
// Count gives the number of items, Delete and Clear free items. Items keep
// their address while they are in the list. A list of copyable items copies
// them (deep copy).
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"

namespace dfe {

template <typename T>
class TListaObjetos {
 public:
  TListaObjetos() = default;
  TListaObjetos(TListaObjetos&&) noexcept = default;
  TListaObjetos& operator=(TListaObjetos&&) noexcept = default;
  TListaObjetos(const TListaObjetos& outra) requires std::copy_constructible<T> { Copiar(outra); }
  TListaObjetos& operator=(const TListaObjetos& outra) requires std::copy_constructible<T> {
    if (this != &outra) {
      FItens.clear();
      Copiar(outra);
    }
    return *this;
  }
  virtual ~TListaObjetos() = default;

  T& New() {
    FItens.push_back(std::make_unique<T>());
    return *FItens.back();
  }
  // Appends the item and returns its index.
  int Add(std::unique_ptr<T> item) {
    FItens.push_back(std::move(item));
    return Count() - 1;
  }
  // Index may equal Count (append).
  void Insert(int Index, std::unique_ptr<T> item) {
    if (Index < 0 || Index > Count()) Fora(Index);
    FItens.insert(FItens.begin() + Index, std::move(item));
  }
  T& Items(int Index) { return *FItens[Posicao(Index)]; }
  const T& Items(int Index) const { return *FItens[Posicao(Index)]; }
  // The item at Index is freed and replaced.
  void SetItems(int Index, std::unique_ptr<T> item) { FItens[Posicao(Index)] = std::move(item); }
  T& operator[](int Index) { return Items(Index); }
  const T& operator[](int Index) const { return Items(Index); }
  int Count() const { return static_cast<int>(FItens.size()); }
  void Delete(int Index) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(Posicao(Index))); }
  void Clear() { FItens.clear(); }

  // Puts the items in the order the positions give: the item at ordem[0]
  // first, and so on (ordem holds each position of the list once).
  void Reordenar(const std::vector<int>& ordem) {
    std::vector<std::unique_ptr<T>> itens;
    itens.reserve(FItens.size());
    for (int i : ordem) itens.push_back(std::move(FItens[Posicao(i)]));
    FItens = std::move(itens);
  }
  // Moves the item at De to the position Para (Para <= De): the items from
  // Para on move one place up.
  void Mover(int De, int Para) {
    const auto de = FItens.begin() + static_cast<std::ptrdiff_t>(Posicao(De));
    const auto para = FItens.begin() + static_cast<std::ptrdiff_t>(Posicao(Para));
    std::unique_ptr<T> item = std::move(*de);
    std::move_backward(para, de, de + 1);
    *para = std::move(item);
  }

  // Orders the items by `menor` (a strict weak order on items); items that
  // compare equal keep their order.
  template <typename Menor>
  void Sort(Menor menor) {
    std::stable_sort(FItens.begin(), FItens.end(),
                     [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return menor(*a, *b); });
  }

 private:
  void Copiar(const TListaObjetos& outra) {
    FItens.reserve(outra.FItens.size());
    for (const auto& item : outra.FItens) FItens.push_back(std::make_unique<T>(*item));
  }
  [[noreturn]] static void Fora(int Index) {
    throw EVORuException("Índice de lista fora dos limites (" + std::to_string(Index) + ")");
  }
  std::size_t Posicao(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FItens.size()) Fora(Index);
    return static_cast<std::size_t>(Index);
  }

  std::vector<std::unique_ptr<T>> FItens;
};

}  // namespace dfe
