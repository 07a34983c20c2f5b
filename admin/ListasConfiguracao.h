#pragma once
// The company's folder lists and product-code rules kept beside its
// configuration: five lists of folders (the NF-e and CT-e copy folders the
// download window writes to, and three lists of folders of issued
// documents), and per item type whether product codes are generated, their
// prefix and the last sequential number. Every add, removal and rule edit
// is written to the central server at once.
//
// Reads and writes run on a worker thread into tables of their own; the
// window copies the rows into the tables its grids show on the UI thread.
#include <array>
#include <string>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace admin {

enum class TListaDiretorio { CopiaNFe, CopiaCTe, NFeSaida, CTeSaida, Servicos };
inline constexpr std::size_t kQuantidadeListas = 5;

struct TDefinicaoLista {
  TListaDiretorio Lista;
  const char* Tabela;
  const char* CampoID;
  const char* CampoEmpresa;
  const char* CampoDiretorio;
  const char* CampoUsuario;  // nullptr: the list does not keep who added the folder
  const char* Sequencia;
  const char* SqlLista;      // followed by the company id
  const char* SqlAbertura;   // read when the window opens (nullptr: not read then)
  const char* AvisoGravando; // the wait overlay's text while a folder is added
  const char* JaListado;     // the refusal of a folder already listed
};

const std::array<TDefinicaoLista, kQuantidadeListas>& DefinicoesListas();
const TDefinicaoLista& DefinicaoLista(TListaDiretorio lista);

// Declares the list's columns on `t` (open and empty).
void DeclaraLista(TListaDiretorio lista, platform::TMemTable& t);
// Reads the company's folders of the list into `t` (with the opening's SQL
// text when `abertura`). A failed read raises EFalhaLeitura.
void LeLista(TListaDiretorio lista, const std::string& idEmpresa, platform::TMemTable& t, bool abertura = false);

// The folder to add, from the folder edit's text: trimmed; refused with
// "Informe o local do diretório antes de gravar!" when empty and with the
// list's message when `atual` already holds exactly that folder.
std::string DiretorioParaAdicionar(TListaDiretorio lista, const std::string& texto, const platform::TMemTable& atual);
// The folder a user typed in a list's edit and did not add, which "Salvar"
// adds so that nothing typed is lost: the trimmed text; empty when the edit
// is blank or `atual` already holds exactly that folder.
std::string DiretorioDigitado(TListaDiretorio lista, const std::string& texto, const platform::TMemTable& atual);
// Inserts `diretorio` for the active company (and the logged user on the
// copy lists) with a new id from the list's sequence, then reads the list
// again into `lido`. A new id below 1 or a reply without "Sucess:" raises.
void AdicionaDiretorio(TListaDiretorio lista, const TDadosBasico& dados, const std::string& diretorio,
                       platform::TMemTable& lido);
// The id of `t`'s current row, refused with "Não há dados para serem
// excluídos." when there is none (empty list, id 0 or empty).
std::string IdParaRemover(TListaDiretorio lista, platform::TMemTable& t);
// Deletes row `id` of the list and reads the list again into `lido`; a
// reply without "Sucess:" raises.
void RemoveDiretorio(TListaDiretorio lista, const std::string& idEmpresa, const std::string& id,
                     platform::TMemTable& lido);

// Item types that may receive a rule (all but 43 to 46), in id order.
void DeclaraTiposItem(platform::TMemTable& t);
void LeTiposItem(platform::TMemTable& t);

// The rules of the company with their item type's description, ordered by
// that description. A failed read raises EFalhaLeitura: rules not read are
// not "no rules", and creating them then could give the company a second set.
void DeclaraRegras(platform::TMemTable& t);
enum class TRegrasLidas { Existentes, Nenhuma };
TRegrasLidas BuscaRegrasCodigoProduto(const std::string& idEmpresa, platform::TMemTable& regras);
// One rule per item type of `tipos` (codes not generated, no prefix,
// sequential 1), appended to `regras` as written. A type whose insert the
// server refuses is left without a rule and the others are still created; a
// new id below 1 stops the creation there. Returns the message that names
// every type left without a rule, with the reason; empty when all were
// created.
std::string CriaRegrasCodigoProduto(const std::string& idEmpresa, platform::TMemTable& tipos,
                                    platform::TMemTable& regras);
// Writes the two editable values of rule `cdaId` (the prefix cut to three
// characters); the other columns stay as stored. Raises when the reply
// lacks "Sucess:".
void GravaRegraCodigoProduto(int cdaId, bool geraCodigo, const std::string& prefixo);

// The prefix as stored: at most three characters.
std::string PrefixoRegra(const std::string& texto);

}  // namespace admin
