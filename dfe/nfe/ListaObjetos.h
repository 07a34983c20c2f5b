#pragma once
// An owning list of objects with the operations of the message collections:
// New appends a fresh item and returns it, Items reads by zero-based index
// (a bad index throws EVORuException "Índice de lista fora dos limites (n)"),
// Count gives the number of items.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace dfe {

template <typename T>
class TListaObjetos {
 public:
  T& New() {
    FItens.push_back(std::make_unique<T>());
    return *FItens.back();
  }
  T& Items(int Index) { return *FItens[Posicao(Index)]; }
  const T& Items(int Index) const { return *FItens[Posicao(Index)]; }
  T& operator[](int Index) { return Items(Index); }
  const T& operator[](int Index) const { return Items(Index); }
  int Count() const { return static_cast<int>(FItens.size()); }
  void Clear() { FItens.clear(); }

 private:
  std::size_t Posicao(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FItens.size())
      throw EVORuException("Índice de lista fora dos limites (" + std::to_string(Index) + ")");
    return static_cast<std::size_t>(Index);
  }

  std::vector<std::unique_ptr<T>> FItens;
};

}  // namespace dfe
