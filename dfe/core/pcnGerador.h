#pragma once
// String XML writer of the NF-e and CT-e messages that are built as plain
// text. Each field is checked against its kind, size and occurrence; a field
// that fails a check is still written and the failure is recorded as one
// alert line (nothing is thrown for bad values).
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/ValorCampo.h"
#include "dfe/core/pcnConversao.h"

namespace dfe {

enum class TpcnFormatoGravacao { fgXML, fgTXT };

inline constexpr std::string_view kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// Alert texts of the writers.
inline constexpr std::string_view ERR_MSG_VAZIO = "Nenhum valor informado";
inline constexpr std::string_view ERR_MSG_MENOR = "Tamanho menor que o mínimo permitido";
inline constexpr std::string_view ERR_MSG_MAIOR = "Tamanho maior que o máximo permitido";
inline constexpr std::string_view ERR_MSG_INVALIDO = "Conteúdo inválido";

class TGerador;

class TGeradorOpcoes {
 public:
  char DecimalChar = '.';
  bool SomenteValidar = false;     // check and collect alerts, write nothing
  bool IdentarXML = false;         // one element a line, indented, ended by CR LF
  bool RetirarEspacos = true;      // runs of blanks in text contents become one
  bool RetirarAcentos = true;      // accented letters lose their accents
  int TamanhoIdentacao = 3;        // blanks per indentation level
  bool SuprimirDecimais = false;   // whole numbers of decimal kinds without decimals
  bool TagVaziaNoFormatoResumido = true;  // empty mandatory element as <tag/>
  std::string FormatoAlerta{kFormatoAlertaPadrao};
  std::string QuebraLinha;         // what a line break inside a text content becomes

  // Current indentation level, changed by TGerador::wGrupo.
  int NivelIdentacao() const { return FNivelIdentacao; }

 private:
  friend class TGerador;
  int FNivelIdentacao = 0;
};

class TGerador {
 public:
  std::string ArquivoFormatoXML;              // the XML written so far
  std::string ArquivoFormatoTXT;              // the TXT text built from the layout
  std::vector<std::string> LayoutArquivoTXT;  // TXT layout lines (empty: no TXT)
  std::vector<std::string> ListaDeAlertas;    // one formatted alert a line
  std::string IDNivel;                        // upper-cased ID of the last group
  TGeradorOpcoes Opcoes;
  std::string Prefixo;                        // put in front of every element name

  // The path of the open groups ("<a><b>"), as shown by %TAGNIVEL%.
  const std::string& TagNivel() const { return FTagNivel; }
  // Lists of tag beginnings framed and separated by "|" ("|Reference URI|SignatureMethod|").
  // Tags of the first do not enter the group path; tags of the second move
  // the indentation one level back.
  const std::string& IgnorarTagNivel() const { return FIgnorarTagNivel; }
  void SetIgnorarTagNivel(std::string v) { FIgnorarTagNivel = std::move(v); }
  const std::string& IgnorarTagIdentacao() const { return FIgnorarTagIdentacao; }
  void SetIgnorarTagIdentacao(std::string v) { FIgnorarTagIdentacao = std::move(v); }

  // Opening tag, or closing tag when TAG starts with "/". TAG may carry
  // attributes and end in "/" (self-closed); it is written as given.
  void wGrupo(std::string_view TAG, std::string_view ID = "", bool Identar = true);

  // Checks and writes one element. ocorrencias: 1 mandatory, 0 optional,
  // below 0 left out entirely; above 1 like 0 except that a zero number then
  // counts as a value.
  void wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max, int ocorrencias,
              const TValorCampo& valor, std::string_view Descricao = "", bool ParseTextoXML = true,
              std::string_view Atributo = "");

  // A "CNPJ" or a "CPF" element chosen by the number of digits.
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF, bool obrigatorio = true,
                     bool PreencheZeros = true);
  // The CNPJ (CPF) of a party of country cPais; an empty element abroad.
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);
  void wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio);

  // Records one alert built from Opcoes.FormatoAlerta (nothing when Alerta is blank).
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);
  // Appends text to the XML as it is.
  void wTexto(std::string_view Texto);

  // Writes the XML (or TXT) text followed by CR LF to the file; throws
  // EVORuException when the file cannot be written.
  bool SalvarArquivo(const std::string& CaminhoArquivo,
                     TpcnFormatoGravacao FormatoGravacao = TpcnFormatoGravacao::fgXML) const;

  // TXT layout engine (active only when LayoutArquivoTXT has lines).
  void gtNivel(std::string_view ID);
  void gtCampo(std::string_view Tag, std::string_view ConteudoProcessado);
  void gtAjustarRegistros(std::string_view ID);

 private:
  void AnexarAoXML(std::string_view texto);
  std::string Identacao() const;

  std::string FTagNivel;
  std::string FIgnorarTagNivel;
  std::string FIgnorarTagIdentacao;
};

}  // namespace dfe
