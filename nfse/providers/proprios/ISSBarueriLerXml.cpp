/*
 * Fills NFSe() from one of two shapes of a Barueri note. The first is the municipality's XML
 * document, whose root leads through ListaNfeServPrestado or Nfe/InfNFe to the note element;
 * LerXmlNfse then reads the provider, the declaration (RPS, service, taker), the values and the
 * cancellation, in that order. The second is the positional return file, read line by line and
 * dispatched on each line's first character. In that file, type 1 gives the registration and
 * identification, type 2 the note and taker, and type 3 adds a service item. Type 4 sets a tax on
 * the note and on the first item, so it reaches an item only after a type-3 line.
 */
#include "nfse/providers/proprios/ISSBarueriLerXml.h"

#include <cstdlib>

#include "dfe/core/Exceptions.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/ProvedorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using campos::Caminho;
using campos::Decimal;
using campos::Filho;
using campos::Texto;

namespace {

// An amount written in cents (no decimal point); 0 when not a number.
double CentavosISSBarueri(const std::string& ATexto) {
  // Only bare digits are accepted: "12345" gives 123.45, while "12,50", "-5" or blanks give 0.
  const std::string d = platform::Trim(ATexto);
  if (d.empty() || d.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::strtod(d.c_str(), nullptr) / 100;
}

// The address group of the provider or the taker (the city by name).
void LerEnderecoISSBarueri(const dfe::TVORuXmlNode* e, TEndereco& end) {
  // The complement is not read here; LerTomadorServico adds the taker's complement itself.
  end.Endereco = Texto(e, "Endereco");
  end.Numero = Texto(e, "NumeroEndereco");
  end.Bairro = Texto(e, "Bairro");
  end.CEP = Texto(e, "Cep");
  end.UF = Texto(e, "Uf");
  end.xMunicipio = Texto(e, "Cidade");
}

}  // namespace

// Every document is accepted as a note, so tpXML is always txmlNFSe.
bool TNFSeR_ISSBarueri::VerificarInfNFSe(const std::string&) { return true; }

bool TNFSeR_ISSBarueri::LerXml() {
  // The line-break text is read first because ComQuebras uses it in both reading paths.
  FpQuebradeLinha = Provider().ConfigGeral().QuebradeLinha;
  if (Arquivo().empty()) throw dfe::EVORuDFeException("Arquivo XML não carregado.");
  LerParamsTabIni(true);
  NFSe().Clear();
  tpXML = VerificarInfNFSe(Arquivo()) ? TtpXML::txmlNFSe : TtpXML::txmlRPS;
  NFSe().tpXML = tpXML;
  // A note's document is XML; anything else is the positional return file,
  // read as it is (entity handling would move its fixed positions).
  const std::string_view inicio = platform::TrimmedView(Arquivo());
  // A text that is empty after trimming also takes the positional path.
  if (inicio.empty() || inicio.front() != '<') {
    // The text is made UTF-8 here and then turned into Windows-1252 by the line reader, so
    // positions count single bytes.
    LerArquivoPosicional(platform::EnsureUtf8(Arquivo()));
    return true;
  }
  SetArquivo(NormatizarXml(Arquivo()));
  FDocument = std::make_unique<dfe::TVORuXmlDocument>();
  FDocument->LoadFromXml(Arquivo());
  const dfe::TVORuXmlNode* raiz = FDocument->Root();
  if (!raiz) throw dfe::EVORuDFeException("Arquivo XML vazio.");
  // A root with ListaNfeServPrestado is the list shape; any other root is read as Nfe/InfNFe.
  const dfe::TVORuXmlNode* nota =
      Filho(raiz, "ListaNfeServPrestado")
          ? Caminho(raiz, {"ListaNfeServPrestado", "CompNfeServPrestado", "NfeServPrestado", "InfNfeServPrestado"})
          : Caminho(raiz, {"Nfe", "InfNFe"});
  const bool lido = LerXmlNfse(nota);
  // The document is released after reading; everything read has already been copied into NFSe().
  FDocument.reset();
  return lido;
}

bool TNFSeR_ISSBarueri::LerXmlNfse(const dfe::TVORuXmlNode* no) {
  TNFSe& n = NFSe();
  n.SituacaoNfse = TStatusNFSe::snNormal;
  if (!no) throw dfe::EVORuDFeException("Nota fiscal não encontrada no documento.");
  n.Numero = Texto(no, "NumeroNfe");
  n.SeriePrestacao = Texto(no, "SerieNfe");
  n.CodigoVerificacao = Texto(no, "CodigoVerificacao");
  n.DataEmissao = campos::DataHoraPorPosicao(Texto(no, "DataEmissao"));
  LerPrestadorServico(Filho(no, "PrestadorServico"));
  // The declaration group has two names in the documents, and this picks whichever is present.
  const dfe::TVORuXmlNode* d = Filho(no, "DeclaracaoServicoPrestado")
                                   ? Caminho(no, {"DeclaracaoServicoPrestado", "InfDeclaracaoServicoPrestado"})
                                   : Caminho(no, {"DeclaracaoPrestacaoServico", "InfDeclaracaoPrestacaoServico"});
  LerDeclaracaoServicoPrestado(d);
  LerValoresNfe(Filho(no, "ValoresNfe"));
  TValores& v = n.Servico.Valores;
  // The total is services minus both discounts, e.g. 1000.00 − 50.00 − 0 gives 950.00.
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  LerCancelamentoNFe(Filho(no, "CancelamentoNFe"));
  LerCampoLink();
  return true;
}

void TNFSeR_ISSBarueri::LerPrestadorServico(const dfe::TVORuXmlNode* p) {
  TDadosPrestador& prestador = NFSe().Prestador;
  prestador.RazaoSocial = Texto(p, "RazaoSocial");
  const dfe::TVORuXmlNode* id = Filho(p, "IdentificacaoPrestador");
  prestador.IdentificacaoPrestador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  // Only the CNPJ is read for the provider.
  if (const dfe::TVORuXmlNode* doc = Filho(id, "CpfCnpj")) prestador.IdentificacaoPrestador.CpfCnpj = Texto(doc, "Cnpj");
  LerEnderecoISSBarueri(Filho(p, "Endereco"), prestador.Endereco);
}

void TNFSeR_ISSBarueri::LerDeclaracaoServicoPrestado(const dfe::TVORuXmlNode* d) {
  TNFSe& n = NFSe();
  n.Competencia = campos::DataHoraPorPosicao(Texto(d, "Competencia"));
  if (const dfe::TVORuXmlNode* rps = Filho(d, "Rps")) {
    n.IdentificacaoRps.Tipo = TTipoRPS::trRPS;
    n.DataEmissaoRps = campos::DataHoraPorPosicao(Texto(rps, "DataEmissao"));
    const dfe::TVORuXmlNode* id = Filho(rps, "IdentificacaoRps");
    n.IdentificacaoRps.Numero = Texto(id, "Numero");
    n.IdentificacaoRps.Serie = Texto(id, "Serie");
  }
  LerServicoPrestado(Filho(d, "ServicoPrestado") ? Filho(d, "ServicoPrestado") : Filho(d, "Servico"));
  LerTomadorServico(Filho(d, "TomadorServico"));
  bool ok = false;
  // ok is not checked, so the provider's conversion decides the value when the text is unknown.
  n.RegimeEspecialTributacao = Provider().StrToRegimeEspecialTributacao(ok, Texto(d, "RegimeEspecialTributacao"));
}

void TNFSeR_ISSBarueri::LerServicoPrestado(const dfe::TVORuXmlNode* s) {
  TNFSe& n = NFSe();
  TDadosServico& servico = n.Servico;
  servico.CodigoMunicipio = Texto(s, "CodigoServico");
  servico.Descricao = ComQuebras(Texto(s, "DescricaoServico"));
  servico.Discriminacao = ComQuebras(Texto(s, "Discriminacao"));
  n.InformacoesComplementares = Texto(s, "ObservacaoLocalTributado");
  bool ok = false;
  servico.Valores.IssRetido = Provider().StrToSituacaoTributaria(ok, Texto(s, "IssRetido"));
  // The amounts sit either in their own group or directly on the service element.
  const dfe::TVORuXmlNode* v = Filho(s, "ValoresServicoPrestado") ? Filho(s, "ValoresServicoPrestado") : s;
  TValores& valores = servico.Valores;
  valores.ValorIss = Decimal(v, "ValorIss");
  valores.Aliquota = Decimal(v, "Aliquota");
  valores.ValorServicos = Decimal(v, "ValorServicos");
  valores.ValorPis = Decimal(v, "ValorPis");
  valores.ValorCofins = Decimal(v, "ValorCofins");
  valores.ValorIr = Decimal(v, "ValorIr");
  valores.ValorCsll = Decimal(v, "ValorCsll");
  valores.ValorTotalTributos = Decimal(v, "ValTotTributos");
  // ValorInss is not read from the document, so the sum uses whatever value the note already
  // holds.
  valores.RetencoesFederais =
      valores.ValorPis + valores.ValorCofins + valores.ValorInss + valores.ValorIr + valores.ValorCsll;
  if (const dfe::TVORuXmlNode* fatura = Filho(s, "Fatura")) {
    n.FormaPagamento = platform::StrToIntDef(Texto(fatura, "FormaPagamentoFatura"), 0);
    // Fatura gives exactly one installment, with its number and value.
    TParcelasCollectionItem& parcela = n.CondicaoPagamento.Parcelas.New();
    parcela.Parcela = Texto(fatura, "NumeroFatura");
    parcela.Valor = Decimal(fatura, "ValorFatura");
  }
}

void TNFSeR_ISSBarueri::LerTomadorServico(const dfe::TVORuXmlNode* t) {
  TDadosTomador& tomador = NFSe().Tomador;
  tomador.RazaoSocial = Texto(t, "RazaoSocial");
  const dfe::TVORuXmlNode* id = Filho(t, "IdentificacaoTomador");
  tomador.IdentificacaoTomador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
  if (const dfe::TVORuXmlNode* doc = Filho(id, "CpfCnpj")) {
    tomador.IdentificacaoTomador.CpfCnpj = Texto(doc, "Cnpj");
    // The CPF is used only when no CNPJ is given.
    if (tomador.IdentificacaoTomador.CpfCnpj.empty()) tomador.IdentificacaoTomador.CpfCnpj = Texto(doc, "Cpf");
  }
  tomador.Contato.Email = Texto(Filho(t, "Contato"), "Email");
  LerEnderecoISSBarueri(Filho(t, "Endereco"), tomador.Endereco);
  tomador.Endereco.Complemento = Texto(Filho(t, "Endereco"), "ComplementoEndereco");
}

void TNFSeR_ISSBarueri::LerValoresNfe(const dfe::TVORuXmlNode* v) {
  TValores& valores = NFSe().Servico.Valores;
  valores.BaseCalculo = Decimal(v, "BaseCalculo");
  // Read after the service, so these values replace the service's Aliquota and ValorIss.
  valores.Aliquota = Decimal(v, "Aliquota");
  valores.ValorIss = Decimal(v, "ValorIss");
  valores.ValorLiquidoNfse = Decimal(v, "ValorLiquidoNfe");
}

void TNFSeR_ISSBarueri::LerCancelamentoNFe(const dfe::TVORuXmlNode* c) {
  if (!c) return;
  TNFSe& n = NFSe();
  // A cancellation group without a date leaves Sucesso false and the note normal.
  n.NfseCancelamento.Sucesso = false;
  const std::string data = Texto(c, "DataCancelamento");
  if (data.empty()) return;
  n.NfseCancelamento.Sucesso = true;
  n.NfseCancelamento.DataHora = campos::DataHoraPorPosicao(data);
  n.MotivoCancelamento = Texto(c, "MotivoCancelamento");
  n.SituacaoNfse = TStatusNFSe::snCancelado;
}

// ---- The positional return file ----------------------------------------------------------------------

void TNFSeR_ISSBarueri::LerArquivoPosicional(const std::string& ATexto) {
  // Lines whose first character is not 1–4, such as a type-9 trailer, are skipped.
  for (const std::string& linha : util::Linhas(platform::Utf8ToCp1252(ATexto))) {
    if (linha.empty()) continue;
    switch (linha.front()) {
      case '1': LerRegistroTipo1(linha); break;
      case '2': LerRegistroTipo2(linha); break;
      case '3': LerRegistroTipo3(linha); break;
      case '4': LerRegistroTipo4(linha); break;
      default: break;
    }
  }
}

void TNFSeR_ISSBarueri::LerRegistroTipo1(const std::string& l) {
  TNFSe& n = NFSe();
  // Positions are 1-based and inclusive on both ends, so 65..65 is one character; here the
  // registration comes from characters 2 to 8.
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = campos::Posicao(l, 2, 8);
  const std::size_t p = l.find("PMB002");
  if (p != std::string::npos)
    n.IdentificacaoRps.Numero = platform::Cp1252ToUtf8(platform::Trim(platform::ReplaceAll(l.substr(p), "PMB002", "")));
}

void TNFSeR_ISSBarueri::LerRegistroTipo2(const std::string& l) {
  TNFSe& n = NFSe();
  n.Numero = campos::Posicao(l, 7, 12);
  n.DataEmissao = campos::DataAAAAMMDD(campos::Posicao(l, 13, 20));
  const std::string hora = campos::Posicao(l, 21, 26);
  platform::TDateTime t = 0;
  // The time is added only when it encodes: "143005" adds 14:30:05 to the date, and an invalid
  // time leaves the date alone.
  if (!hora.empty() &&
      platform::TryEncodeTime(campos::NumeroPorPosicao(hora, 1, 2), campos::NumeroPorPosicao(hora, 3, 2), campos::NumeroPorPosicao(hora, 5, 2), 0, t))
    n.DataEmissao += t;
  n.CodigoVerificacao = campos::Posicao(l, 27, 50);
  n.IdentificacaoRps.Serie = campos::Posicao(l, 51, 54);
  n.IdentificacaoRps.Numero = campos::Posicao(l, 55, 64);
  bool ok = false;
  n.TipoTributacaoRPS = Provider().StrToTipoTributacaoRPS(ok, campos::Posicao(l, 65, 65));
  n.Servico.Valores.IssRetido =
      campos::Posicao(l, 66, 66) == "S" ? TnfseSituacaoTributaria::stRetencao : TnfseSituacaoTributaria::stNormal;
  // "C" at position 67 marks the note cancelled; any other character marks it normal.
  n.SituacaoNfse = campos::Posicao(l, 67, 67) == "C" ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
  const std::string cancelamento = campos::Posicao(l, 68, 75);
  // A date in positions 68–75 sets a successful cancellation, whatever position 67 holds.
  if (!cancelamento.empty()) {
    n.NfseCancelamento.Sucesso = true;
    n.NfseCancelamento.DataHora = campos::DataAAAAMMDD(cancelamento);
  }
  TDadosTomador& t2 = n.Tomador;
  t2.IdentificacaoTomador.CpfCnpj = campos::Posicao(l, 94, 107);
  t2.RazaoSocial = campos::Posicao(l, 108, 207);
  t2.Endereco.Endereco = campos::Posicao(l, 208, 307);
  t2.Endereco.Numero = campos::Posicao(l, 308, 316);
  t2.Endereco.Complemento = campos::Posicao(l, 317, 336);
  t2.Endereco.Bairro = campos::Posicao(l, 337, 376);
  t2.Endereco.xMunicipio = campos::Posicao(l, 377, 416);
  t2.Endereco.UF = campos::Posicao(l, 417, 418);
  t2.Endereco.CEP = campos::Posicao(l, 419, 426);
  t2.Endereco.xPais = campos::Posicao(l, 427, 476);
  t2.Contato.Email = campos::Posicao(l, 477, 628);
  // The description fills positions 629 to 1628, 1000 characters with line breaks restored.
  n.Servico.Discriminacao = ComQuebras(campos::Posicao(l, 629, 1628));
}

void TNFSeR_ISSBarueri::LerRegistroTipo3(const std::string& l) {
  TNFSe& n = NFSe();
  TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
  const int quantidade = platform::StrToIntDef(campos::Posicao(l, 2, 7), -1);
  // A quantity that is not a number becomes 1: "000003" gives 3 and blanks give 1, but "000000"
  // gives 0.
  item.Quantidade = quantidade < 0 ? 1 : quantidade;
  const std::string descricao = campos::Posicao(l, 8, 67);
  item.Descricao = ComQuebras(descricao);
  // Each type-3 line overwrites the note's description, code and rate, so the last item's values
  // remain.
  n.Servico.Descricao = descricao;
  item.CodServ = campos::Posicao(l, 68, 76);
  n.Servico.CodigoMunicipio = item.CodServ;
  item.ValorUnitario = CentavosISSBarueri(campos::Posicao(l, 77, 91));
  // The rate is four digits in hundredths: "0500" gives 5.00.
  item.Aliquota = CentavosISSBarueri(campos::Posicao(l, 92, 95));
  n.Servico.Valores.Aliquota = item.Aliquota;
  // The total is quantity times unit value, e.g. 3 × 150.00 gives 450.00.
  item.ValorTotal = item.Quantidade * item.ValorUnitario;
}

void TNFSeR_ISSBarueri::LerRegistroTipo4(const std::string& l) {
  TNFSe& n = NFSe();
  const std::string codigo = campos::Posicao(l, 2, 3);
  const double valor = CentavosISSBarueri(campos::Posicao(l, 4, 18));
  TValores& v = n.Servico.Valores;
  // A value record before any service item sets the note's values only.
  TItemServicoCollectionItem* item = n.Servico.ItemServico.Count() > 0 ? &n.Servico.ItemServico.Items(0) : nullptr;
  if (codigo == "01") {
    v.ValorIr = valor;
    if (item) item->ValorIRRF = valor;
  } else if (codigo == "02") {
    v.ValorPis = valor;
    if (item) item->ValorPIS = valor;
  } else if (codigo == "03") {
    v.ValorCofins = valor;
    if (item) item->ValorCOFINS = valor;
  } else if (codigo == "04") {
    v.ValorCsll = valor;
    if (item) item->ValorCSLL = valor;
  } else if (item) {
    item->ValorTotal = valor;
  }
}

}  // namespace nfse
