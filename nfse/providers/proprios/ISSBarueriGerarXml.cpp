/*
 * Writes one note's lines of Barueri's positional RPS file. A type-2 record is built field by
 * field with TRegistro, which pads and cuts each value to its width in Windows-1252 bytes and
 * appends fields in call order, so the order of calls is the layout. A type-3 record follows for
 * each withheld federal tax above zero. CentavosBarueri formats every amount, and RetencoesBarueri
 * sums the same four taxes the type-3 records list, so the withheld total in the type-2 record
 * agrees with them.
 */
#include "nfse/providers/proprios/ISSBarueriGerarXml.h"

#include <algorithm>
#include <cmath>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// A line being written, in Windows-1252 bytes so that a width in bytes is a
// width in characters.
class TRegistro {
 public:
  // The line starts with the record type, so the first field written lands in position 2.
  explicit TRegistro(char ATipo) : FLinha(1, ATipo) {}

  // A text, blanks on the right; a line break becomes a blank.
  TRegistro& Texto(const std::string& AValor, std::size_t ALargura) {
    std::string v = platform::Utf8ToCp1252(platform::Trim(AValor));
    for (char& c : v)
      if (c == '\r' || c == '\n') c = ' ';
    // resize both pads and cuts: "ABC" at width 5 becomes "ABC  ", and a longer text loses its
    // end. The cut is exact because each Windows-1252 character is one byte.
    v.resize(ALargura, ' ');
    FLinha += v;
    return *this;
  }
  // Digits, zeros on the left (the first digits when longer).
  TRegistro& Numero(const std::string& ADigitos, std::size_t ALargura) {
    std::string d = util::Digitos(ADigitos);
    // A longer number keeps its first digits, so "1234567" at width 5 gives "12345"; "42" gives
    // "00042".
    d.resize(std::min(d.size(), ALargura));
    FLinha += std::string(ALargura - d.size(), '0') + d;
    return *this;
  }
  TRegistro& Centavos(double AValor, std::size_t ALargura) {
    FLinha += CentavosBarueri(AValor, ALargura);
    return *this;
  }
  TRegistro& Data(platform::TDateTime AData, const char* AFormato, std::size_t ALargura) {
    // A date of zero or less writes blanks of the same width, which keeps every later field in
    // place.
    return AData > 0 ? Texto(platform::FormatDateTime(AFormato, AData), ALargura) : Texto({}, ALargura);
  }
  // Converted back to UTF-8 only here, after all widths were counted in single bytes.
  std::string Linha() const { return platform::Cp1252ToUtf8(FLinha) + "\r\n"; }

 private:
  std::string FLinha;
};

std::string TipoRpsISSBarueri(TTipoRPS ATipo) { return ATipo == TTipoRPS::trCupom ? "RPS-C" : "RPS"; }

// The withheld federal taxes with the codes of the type-3 records.
struct TRetencao {
  const char* Codigo;
  double TValores::*Valor;
};
constexpr TRetencao kRetencoesISSBarueri[] = {{"01", &TValores::ValorIr},
                                    {"02", &TValores::ValorPis},
                                    {"03", &TValores::ValorCofins},
                                    {"04", &TValores::ValorCsll}};

}  // namespace

std::string CentavosBarueri(double AValor, std::size_t ALargura) {
  // Rounded to whole cents: a numeric field never gets a point or an exponent.
  const long long centavos = std::llround(std::fabs(AValor) * 100);
  std::string d = std::to_string(centavos);
  // Too many digits keeps the last ones: 1234.56 gives 123456 cents, which is "23456" at width 5.
  // In the normal case 12.5 at width 15 gives "000000000001250".
  if (d.size() > ALargura) d = d.substr(d.size() - ALargura);
  return std::string(ALargura - d.size(), '0') + d;
}

double RetencoesBarueri(const TNFSe& ANFSe) {
  double total = 0;
  // Walks the same member pointers as the type-3 records, so this total and those records use the
  // same four fields.
  for (const TRetencao& r : kRetencoesISSBarueri) total += ANFSe.Servico.Valores.*r.Valor;
  return total;
}

bool TNFSeW_ISSBarueri::GerarXml() {
  const TNFSe& n = NFSe();
  const TDadosServico& s = n.Servico;
  const TValores& v = s.Valores;
  const bool cancelado = n.StatusRps == TStatusRPS::srCancelado;
  // When no RPS date is set, the note's issue date is used for the RPS date and time.
  const platform::TDateTime dataRps = n.DataEmissaoRps > 0 ? n.DataEmissaoRps : n.DataEmissao;

  TRegistro r('2');
  r.Texto(TipoRpsISSBarueri(n.IdentificacaoRps.Tipo), 5)
      .Texto(n.IdentificacaoRps.Serie, 4)
      .Texto(n.SeriePrestacao, 5)
      .Numero(n.IdentificacaoRps.Numero, 10)
      .Data(dataRps, "yyyymmdd", 8)
      .Data(dataRps, "hhnnss", 6)
      .Texto(cancelado ? "C" : "E", 1);
  // The note a cancelled RPS cancels: reason code, number, series, date, description.
  if (cancelado)
    r.Numero(n.CodigoCancelamento, 2)
        .Numero(n.Numero, 7)
        .Texto(n.SeriePrestacao, 5)
        .Data(n.DataEmissao, "yyyymmdd", 8)
        .Texto(n.MotivoCancelamento, 180);
  else
    r.Texto({}, 2 + 7 + 5 + 8 + 180);

  const TEndereco& local = s.Endereco;
  // The service code is the municipal taxation code when one is set, and CodigoMunicipio
  // otherwise.
  r.Texto(s.CodigoTributacaoMunicipio.empty() ? s.CodigoMunicipio : s.CodigoTributacaoMunicipio, 9)
      .Texto(s.LocalPrestacao == TLocalPrestacao::lpForaMunicipio ? "2" : "1", 1)
      .Texto(s.PrestadoEmViasPublicas ? "1" : "2", 1)
      .Texto(local.Endereco, 75)
      .Texto(local.Numero, 9)
      .Texto(local.Complemento, 30)
      .Texto(local.Bairro, 40)
      .Texto(local.xMunicipio, 40)
      .Texto(local.UF, 2)
      .Numero(local.CEP, 8);
  // One service of quantity 1 whose value is the note's.
  r.Numero("1", 6).Centavos(v.ValorServicos, 15).Texto({}, 5).Centavos(RetencoesBarueri(n), 15);

  const TDadosTomador& t = n.Tomador;
  const bool estrangeiro = t.TomadorExterior == TnfseSimNao::snSim;
  const std::string documento = util::Digitos(t.IdentificacaoTomador.CpfCnpj);
  r.Texto(estrangeiro ? "1" : "2", 1)
      .Texto(estrangeiro && t.Endereco.CodigoPais > 0 ? std::to_string(t.Endereco.CodigoPais) : std::string(), 3)
      .Texto("2", 1)
      .Texto(documento.size() == 14 ? "2" : documento.size() == 11 ? "1" : "", 1);
  // An absent document is written as 14 blanks rather than 14 zeros.
  if (documento.empty())
    r.Texto({}, 14);
  else
    r.Numero(documento, 14);
  r.Texto(t.RazaoSocial, 60)
      .Texto(t.Endereco.Endereco, 75)
      .Texto(t.Endereco.Numero, 9)
      .Texto(t.Endereco.Complemento, 30)
      .Texto(t.Endereco.Bairro, 40)
      .Texto(t.Endereco.xMunicipio, 40)
      .Texto(t.Endereco.UF, 2)
      .Numero(t.Endereco.CEP, 8)
      .Texto(t.Contato.Email, 152);

  const TParcelasCollection& parcelas = n.CondicaoPagamento.Parcelas;
  // Only the first installment is written; with no installments, its number and value are
  // zero-filled.
  const TParcelasCollectionItem* fatura = parcelas.Count() > 0 ? &parcelas.Items(0) : nullptr;
  r.Numero(fatura ? fatura->Parcela : std::string(), 6)
      .Centavos(fatura ? fatura->Valor : 0, 15)
      .Texto(s.xFormaPagamento, 15)
      .Texto(limpeza::TrocarQuebrasDeLinhaPor(s.Discriminacao, FpAOwner->ConfigGeral().QuebradeLinha), 1000);

  Conteudo = r.Linha();
  for (const TRetencao& ret : kRetencoesISSBarueri)
    if (v.*ret.Valor > 0) Conteudo += TRegistro('3').Texto(ret.Codigo, 2).Centavos(v.*ret.Valor, 15).Linha();
  return true;
}

}  // namespace nfse
