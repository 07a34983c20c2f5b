/*
 * Implements the two methods of TNFSe: Clear, which resets a note's own fields, and LinkNFSe,
 * which turns the environment's URL template into the note's public address. LinkNFSe first fills
 * the caller's empty parameters from the note. It then applies a fixed list of placeholder
 * replacements, whose values come from the helpers here: a letters-and-digits filter,
 * comma-decimal number text and a CNPJ/CPF mask. Last, it expands the issue-date placeholder with
 * its own mask.
 */
#include "nfse/framework/NFSe.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Below 0x80 only ASCII digits and letters pass; above that, only the code points from 0xC0 to
// 0x24F, less two, pass, so 'ç' is kept while '-', '.' and '/' are dropped.
bool LetraOuDigito(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Accented Latin letters (Latin-1 supplement and Latin Extended-A/B).
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

// Works on code points, not bytes, so a two-byte accented letter is kept or dropped as a whole;
// for example, "AB-12.c" gives "AB12c".
std::string SoLetrasEDigitos(std::string_view texto) {
  std::u32string resultado;
  for (char32_t c : platform::Utf8ToCodePoints(texto))
    if (LetraOuDigito(c)) resultado += c;
  return platform::CodePointsToUtf8(resultado);
}

// The shortest decimal text of the value, with the program's decimal
// separator (a comma).
std::string FloatToStr(double valor) {
  std::array<char, 64> buf{};
  // General format with precision 15 keeps at most 15 significant digits and drops trailing zeros,
  // so 1500.0 gives "1500" and 12.5 gives "12,5" after the swap below.
  const auto fim = std::to_chars(buf.data(), buf.data() + buf.size(), valor, std::chars_format::general, 15).ptr;
  std::string texto(buf.data(), fim);
  for (char& c : texto)
    if (c == '.') c = ',';
  return texto;
}

// A CNPJ of 14 letters and digits as 00.000.000/0000-00; anything else as a
// CPF, its digits padded with zeros to 11: 000.000.000-00.
std::string CnpjComMascara(std::string_view cnpj) {
  // Empty stays empty, rather than becoming a mask full of zeros.
  if (cnpj.empty()) return {};
  std::string alfanum, digitos;
  // Letters and digits are collected apart from digits alone, so the 14-character test can accept
  // letters while the CPF branch uses digits only.
  for (char c : cnpj) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) alfanum += c;
    if (std::isdigit(u)) digitos += c;
  }
  if (alfanum.size() == 14)
    return alfanum.substr(0, 2) + "." + alfanum.substr(2, 3) + "." + alfanum.substr(5, 3) + "/" + alfanum.substr(8, 4) +
           "-" + alfanum.substr(12, 2);
  // Padding only lengthens; more than 11 digits are kept, and the last group takes the rest, so
  // "1234567890" gives "012.345.678-90" and "1234567890123" gives "123.456.789-0123".
  if (digitos.size() < 11) digitos.insert(0, 11 - digitos.size(), '0');
  return digitos.substr(0, 3) + "." + digitos.substr(3, 3) + "." + digitos.substr(6, 3) + "-" + digitos.substr(9);
}

// Values the caller already set win over the note's.
void PreencherVazio(std::string& campo, const std::string& valor) {
  if (campo.empty()) campo = valor;
}

}  // namespace

void TNFSe::Clear() {
  NomeArq.clear();
  Numero.clear();
  CodigoVerificacao.clear();
  NfseSubstituida.clear();
  NfseSubstituidora.clear();
  OutrasInformacoes.clear();
  InformacoesComplementares.clear();
  ModeloNFSe.clear();
  verAplic.clear();
  IdentificacaoRps.Tipo = TTipoRPS::trRPS;
  RpsSubstituido.Numero.clear();
  RpsSubstituido.Serie.clear();
  RpsSubstituido.Tipo = TTipoRPS::trRPS;

  // Zero is the model's "no date".
  DataEmissao = 0;
  Competencia = 0;
  ValorCredito = 0;
  NfseCancelamento.DataHora = 0;

  NaturezaOperacao = TnfseNaturezaOperacao::no1;
  RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retNenhum;
  OptanteSimplesNacional = TnfseSimNao::snNao;
  OptanteMEISimei = TnfseSimNao::snNao;
  IncentivadorCultural = TnfseSimNao::snNao;
  StatusRps = TStatusRPS::srNormal;
  SituacaoNfse = TStatusNFSe::snNormal;
  TipoEmissao = TTipoEmissao::teNormalNFSe;
  EmpreitadaGlobal = TEmpreitadaGlobal::EgOutros;
  Canhoto = TnfseCanhoto::tcNenhum;
  LogradouroLocalPrestacaoServico = TLogradouroLocalPrestacaoServico::llpTomador;
  OptanteSN = TOptanteSN::osnNaoOptante;
  RegimeApuracaoSN = TRegimeApuracaoSN::raFederaisMunicipalpeloSN;

  Servico.ItemServico.Clear();
  Servico.Deducao.Clear();
  CondicaoPagamento.Parcelas.Clear();
  Quartos.Clear();
  email.Clear();
  Despesa.Clear();
  Genericos.Clear();
}

std::string TNFSe::LinkNFSe(TLinkNFSeParam* param) const {
  if (!param) return {};
  TLinkNFSeParam& p = *param;
  // The fills write into the caller's object, so reusing one TLinkNFSeParam for a second note
  // keeps the first note's values in every field filled here.
  PreencherVazio(p.CodVerificacao, CodigoVerificacao);
  PreencherVazio(p.NumNFSe, Numero);
  PreencherVazio(p.ChaveAcesso, ChaveAcesso);
  PreencherVazio(p.ValorServico, FloatToStr(Servico.Valores.ValorLiquidoNfse));
  PreencherVazio(p.CNPJ, Prestador.IdentificacaoPrestador.CpfCnpj);
  PreencherVazio(p.InscMun, Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  PreencherVazio(p.ID, infNFSe.ID);

  // Any nonzero Ambiente selects the homologation template, not just 1.
  std::string link = p.Ambiente != 0 ? p.HomLinkURL : p.ProLinkURL;
  // Every marker ends in '%', so "%CodVerif%" never matches inside "%CodVerifSoAlfanum%".
  // Replacements run in this order over the growing text, so a value that itself holds a later
  // marker has that marker replaced too.
  const std::pair<std::string_view, std::string> trocas[] = {
      {"%CodVerif%", p.CodVerificacao},
      {"%CodVerifSoAlfanum%", SoLetrasEDigitos(p.CodVerificacao)},
      {"%NumeroNFSe%", p.NumNFSe},
      {"%ChaveAcesso%", p.ChaveAcesso},
      {"%ValorServico%", p.ValorServico},
      {"%Cnpj%", p.CNPJ},
      {"%CnpjComMascara%", CnpjComMascara(p.CNPJ)},
      {"%InscMunic%", p.InscMun},
      {"%xMunicipio%", platform::AnsiLowerCase(SoLetrasEDigitos(p.xMunicipio))},
      {"%ID%", p.ID},
  };
  for (const auto& [marca, valor] : trocas) link = platform::ReplaceAll(link, marca, valor);

  // "%DataEmissao:<mask>%": the issue date with that mask (DD/MM/YYYY when
  // the mask is empty); every copy of the first such placeholder is replaced.
  constexpr std::string_view kData = "%DataEmissao:";
  const std::size_t inicio = link.find(kData);
  if (inicio != std::string::npos) {
    const std::size_t fim = link.find('%', inicio + kData.size());
    // Without a closing '%', the text is returned with that placeholder untouched.
    if (fim != std::string::npos) {
      const std::string marca = link.substr(inicio, fim + 1 - inicio);
      std::string mascara = link.substr(inicio + kData.size(), fim - inicio - kData.size());
      if (mascara.empty()) mascara = "DD/MM/YYYY";
      // DateOf drops the time of DataEmissao. With "%DataEmissao:YYYY-MM-DD%", the mask is
      // "YYYY-MM-DD" and the whole marker, both '%' signs included, is what gets replaced.
      link = platform::ReplaceAll(link, marca, platform::FormatDateTime(mascara, platform::DateOf(DataEmissao)));
    }
  }
  return link;
}

}  // namespace nfse
