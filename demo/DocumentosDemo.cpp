/*
 * Builds the demo's NF-e, CT-e, note summaries and correction-letter events as XML strings
 * addressed to a demo company. Nota fills a cd::NotaFiscal from the issuer's goods table and the
 * two states. It passes that to cd::XmlNFe with the issuer's signer and returns key, XML, total,
 * emission, protocol and digest; NFe and NFePorChave both go through it. CTe does the same through
 * cd::XmlCTe for a note already built. The summaries and the correction letter are concatenated
 * here from a TDocumentoDemo, so a document must be built first. Signers are cached per CNPJ under
 * a mutex.
 */
#include "demo/DocumentosDemo.h"

#include <cmath>
#include <stdexcept>

#include "dfe/core/TextoFiscal.h"
#include "platform/Text.h"

namespace demo {
namespace {

namespace cd = central::demo;

// Default namespace of the resNFe, procEventoNFe, infEvento and resEvento roots written by hand
// below.
const char* const kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// Converts a local TDateTime to Unix seconds in UTC, the form the cd structures and
// cd::DataHoraXml take.
std::time_t Instante(platform::TDateTime local) {
  return static_cast<std::time_t>(platform::DateTimeToUnix(platform::LocalToUTC(local)));
}

// Text content as Canonical XML writes it (the signed element and its
// canonical form are the same bytes).
std::string Esc(const std::string& s) {
  // The & must be replaced first, or the & of the "&lt;" and "&gt;" added afterwards would become
  // "&amp;lt;"; quotes are left alone because only element text goes through here.
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(s, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}
// One element with escaped text and no attributes, e.g. E("tpNF", "1") gives "<tpNF>1</tpNF>".
std::string E(const std::string& tag, const std::string& valor) { return "<" + tag + ">" + Esc(valor) + "</" + tag + ">"; }

// The text of the first `tag` element of a document.
std::string Entre(const std::string& xml, const std::string& tag) {
  // Matches only a bare opening tag; the same tag carrying attributes is not found.
  const auto a = xml.find("<" + tag + ">");
  if (a == std::string::npos) return {};
  // Skips the tag name plus "<" and ">": for "digVal" the text starts 8 characters past the match.
  const auto inicio = a + tag.size() + 2;
  // With no closing tag, find gives npos, the length wraps to a huge value and substr returns the
  // rest of the document.
  return xml.substr(inicio, xml.find("</" + tag + ">", inicio) - inicio);
}

// A protocol number: kind 1, the state, the year and a sequence.
std::string Protocolo(const std::string& codigoUF, platform::TDateTime quando, long long sequencia) {
  // Concatenates "1", the state code, the two-digit year and the sequence reduced modulo 10^10 (at
  // most 10 digits) passed through ZerosAEsquerda with width 10.
  return "1" + codigoUF + platform::FormatDateTime("yy", quando) +
         dfe::util::ZerosAEsquerda(sequencia % 10000000000LL, 10);
}

// The ICMS rate of an operation between the two states: the internal rate
// inside a state; between states 7 % from the South and Southeast (but
// Espírito Santo) to the others and to Espírito Santo, 12 % otherwise.
double AliquotaIcms(const std::string& origem, const std::string& destino) {
  // Same state is checked first: SP to SP gives 18, any other state to itself 17, never 7 or 12.
  if (origem == destino) return origem == "SP" ? 18 : 17;
  // The six states the 7 % rate can come from; ES is not among them.
  const bool sulSudeste = origem == "SP" || origem == "RJ" || origem == "MG" || origem == "PR" || origem == "SC" ||
                          origem == "RS";
  const bool destinoSulSudeste = destino == "SP" || destino == "RJ" || destino == "MG" || destino == "PR" ||
                                 destino == "SC" || destino == "RS";
  // E.g. SP to ES: origin in the set, destination not, 7; ES to SP gives 12; RS to SP, both in the
  // set, also 12.
  return sulSudeste && !destinoSulSudeste ? 7 : 12;
}

// The goods of an issuer's line of business.
struct TMercadoria {
  const char* Codigo;
  const char* Descricao;
  const char* NCM;
  const char* Unidade;
  // Quantidade units at Valor each; AliquotaIpi is in the same percent units AliquotaIcms returns,
  // 0 for goods without IPI.
  double Quantidade, Valor, AliquotaIpi;
};
// Every note of an issuer gets all rows of its table as items, in this order; Mercadorias chooses
// the table.
const TMercadoria kAlimentos[] = {
    {"ARZ-001", "ARROZ BRANCO TIPO 1 PACOTE 5 KG", "10063021", "FD", 20, 28.90, 0},
    {"FEI-002", "FEIJAO CARIOCA TIPO 1 PACOTE 1 KG", "07133319", "UN", 60, 8.45, 0},
    {"CAF-003", "CAFE TORRADO E MOIDO 500 G", "09012100", "UN", 40, 17.80, 0},
    {"OLE-004", "OLEO DE SOJA REFINADO 900 ML", "15079011", "UN", 48, 7.35, 0},
};
const TMercadoria kMetais[] = {
    {"PSX-M8", "PARAFUSO SEXTAVADO ACO ZINCADO M8 X 30 MM", "73181500", "CX", 15, 42.60, 5},
    {"PCA-M8", "PORCA SEXTAVADA ACO ZINCADO M8", "73181600", "CX", 15, 18.90, 5},
    {"ARR-M8", "ARRUELA LISA ACO ZINCADO M8", "73182200", "CX", 10, 9.75, 5},
    {"CHP-2MM", "CHAPA DE ACO CARBONO 2 MM 1000 X 2000 MM", "72085200", "PC", 6, 389.00, 0},
};
// Goods for any issuer that is neither supplier, the carrier and NFePorChave's generic issuers
// included.
const TMercadoria kDiversos[] = {
    {"MAT-001", "MATERIAL DE ESCRITORIO SORTIDO", "48201000", "CX", 10, 25.00, 0},
    {"LMP-002", "LIMPADOR MULTIUSO 500 ML", "34022000", "UN", 24, 4.90, 0},
};

// Wraps a party in a TEmitenteDemo; the address is moved in.
TEmitenteDemo Emitente(const char* cnpj, const char* ie, const char* razao, const char* fantasia,
                       cd::Endereco endereco) {
  return {cd::Parte{cnpj, ie, razao, fantasia, std::move(endereco)}};
}

// The demo issuers, one in each state the demo documents come from.
const std::vector<TEmitenteDemo>& Emitentes() {
  // Built on the first call and kept for the program's life, so the references the three accessors
  // return stay valid; the row order fixes them as indices 0, 1 and 2.
  static const std::vector<TEmitenteDemo> kEmitentes{
      Emitente("61585865000151", "082345698", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", "CAPIXABA ALIMENTOS",
               {"RODOVIA DO CONTORNO", "KM 12", "GALPAO 4", "CARAPINA", "3205002", "Serra", "ES", "29161000",
                "2732421800"}),
      Emitente("60746948000112", "645123987114", "METALURGICA VALE DO PARAIBA S/A", "METALVALE",
               {"AVENIDA DOS ESTADOS", "5500", "", "DISTRITO INDUSTRIAL", "3549904", "São José dos Campos", "SP",
                "12238000", "1239351000"}),
      Emitente("02012862000160", "0960012345", "TRANSPORTADORA RAPIDO SUL LTDA", "RAPIDO SUL",
               {"AVENIDA DOS FERROVIARIOS", "1200", "", "NAVEGANTES", "4314902", "Porto Alegre", "RS", "90240000",
                "5132251500"}),
  };
  return kEmitentes;
}

// The goods of the issuer's line of business (by its CNPJ).
const TMercadoria* Mercadorias(const TEmitenteDemo& e, std::size_t& quantas) {
  // Chosen by CNPJ, not by address, so an issuer NFePorChave makes at a supplier's address under
  // another CNPJ gets the kDiversos goods.
  if (e.Parte.cnpj == FornecedorAlimentos().Parte.cnpj) {
    // The row count goes back through the out parameter.
    quantas = std::size(kAlimentos);
    return kAlimentos;
  }
  if (e.Parte.cnpj == FornecedorMetais().Parte.cnpj) {
    quantas = std::size(kMetais);
    return kMetais;
  }
  quantas = std::size(kDiversos);
  return kDiversos;
}

// A moment of the key's year and month ("yymm") no later than `agora`:
// yesterday when that falls in the month, else the start of the current
// month; the 15th at ten o'clock for a month that has passed.
platform::TDateTime EmissaoDoMes(const std::string& aamm, platform::TDateTime agora) {
  // Year is always 20yy from the first two characters, month from the next two; std::stoi throws
  // on non-digits, which NFePorChave has already ruled out.
  const int ano = 2000 + std::stoi(aamm.substr(0, 2)), mes = std::stoi(aamm.substr(2, 2));
  // 0 means no moment; NFePorChave turns it into an empty document.
  if (mes < 1 || mes > 12) return 0;
  auto noMes = [&](platform::TDateTime t) { return platform::YearOf(t) == ano && platform::MonthOf(t) == mes; };
  // TDateTime counts days, so agora - 1 is the same time yesterday, picked first because it lies
  // in the past.
  if (noMes(agora - 1)) return agora - 1;
  // Only on the month's first day does yesterday fall outside it; then the month's start plus one
  // minute, or agora itself when earlier, e.g. at 00:00:30 agora, at 08:00 the 00:01.
  if (noMes(agora)) return std::min(agora, platform::StartOfTheMonth(agora) + 1.0 / platform::MinsPerDay);
  // Any other month gets its 15th at 10:00, valid for every month 1 to 12.
  const platform::TDateTime dia = platform::EncodeDateTime(ano, mes, 15, 10, 0, 0);
  // A past month keeps that moment; a future month yields 0.
  return dia < agora ? dia : 0;
}

}  // namespace

// The cd::CodigoUF number as decimal text without padding; NFePorChave compares it with the key's
// first two digits.
std::string TEmitenteDemo::CodigoUF() const { return std::to_string(cd::CodigoUF(Parte.endereco.uf)); }

// Indices follow the row order of Emitentes.
const TEmitenteDemo& FornecedorAlimentos() { return Emitentes()[0]; }
const TEmitenteDemo& FornecedorMetais() { return Emitentes()[1]; }
const TEmitenteDemo& Transportadora() { return Emitentes()[2]; }

// Keeps a reference to pki, which must outlive this object; certificates are issued from it
// lazily.
TDocumentosDemo::TDocumentosDemo(const fakes::TestPki& pki) : pki_(pki) {}

cd::Parte TDocumentosDemo::Destinatario(const TEmpresaDemo& empresa) {
  // Trade name left empty: TEmpresaDemo has none.
  return {empresa.CNPJ, empresa.IE, empresa.Nome, "", empresa.Endereco};
}

const cd::Assinante& TDocumentosDemo::AssinanteDe(const std::string& cnpj, const std::string& nome) const {
  // Held across lookup and insertion because the services call this from several threads.
  std::lock_guard trava(trava_);
  // Keyed by CNPJ alone, so a later call with another name for the same CNPJ gets the certificate
  // issued under the first name.
  auto it = assinantes_.find(cnpj);
  if (it == assinantes_.end())
    it = assinantes_.emplace(cnpj, cd::Assinante(pki_.IssueClient(nome + ":" + cnpj).WithChain())).first;
  // The reference stays valid after the lock is released because std::map never relocates elements
  // on later insertions.
  return it->second;
}

TDocumentoDemo TDocumentosDemo::NFe(const TEmitenteDemo& emitente, const TEmpresaDemo& empresa,
                                    platform::TDateTime emissao, int numero, int codigoNumerico) const {
  // Series 1 and emission kind 1 for every note made this way; only NFePorChave takes them from a
  // key.
  return Nota(emitente, empresa, emissao, numero, codigoNumerico, 1, 1);
}

TDocumentoDemo TDocumentosDemo::Nota(const TEmitenteDemo& emitente, const TEmpresaDemo& empresa,
                                     platform::TDateTime emissao, int numero, int codigoNumerico, int serie,
                                     int tipoEmissao) const {
  cd::NotaFiscal n;
  n.emitente = emitente.Parte;
  n.destinatario = Destinatario(empresa);
  n.naturezaOperacao = "VENDA DE MERCADORIA";
  n.numero = numero;
  n.serie = serie;
  n.codigoNumerico = codigoNumerico;
  n.tipoEmissao = tipoEmissao;
  // UTC seconds for the XML; the local value is kept apart as TDocumentoDemo::Emissao for
  // summaries and events.
  n.emissao = Instante(emissao);
  const bool interna = n.emitente.endereco.uf == n.destinatario.endereco.uf;
  std::size_t quantas = 0;
  const TMercadoria* mercadorias = Mercadorias(emitente, quantas);
  for (std::size_t i = 0; i < quantas; ++i) {
    const TMercadoria& m = mercadorias[i];
    cd::ItemNota item;
    item.codigo = m.Codigo;
    item.descricao = m.Descricao;
    item.ncm = m.NCM;
    // 5102 inside a state, 6102 between states: the SP supplier to the SP company gives 5102, to
    // the ES company 6102.
    item.cfop = interna ? "5102" : "6102";
    item.unidade = m.Unidade;
    item.quantidade = m.Quantidade;
    item.valorUnitario = m.Valor;
    // Depends only on the two states, so all items of a note share one rate.
    item.aliquotaIcms = AliquotaIcms(n.emitente.endereco.uf, n.destinatario.endereco.uf);
    item.aliquotaIpi = m.AliquotaIpi;
    n.itens.push_back(item);
  }
  // Every note names the demo carrier, whichever issuer it comes from.
  n.transportadora = Transportadora().Parte;
  n.modalidadeFrete = 0;
  n.placa = "IVD4F21";
  n.parcelas = 2;
  n.informacoesComplementares = "Pedido do cliente conforme negociação comercial. Documento de demonstração.";
  // Notes use 1000000 + numero as sequence, CT-e 2000000 + numero, events a base of 3000000.
  n.protocolo = Protocolo(emitente.CodigoUF(), emissao, 1000000 + numero);
  // The key comes back from cd::XmlNFe, so NFePorChave can compare it with the key asked for.
  const cd::DocumentoGerado g = cd::XmlNFe(n, AssinanteDe(n.emitente.cnpj, n.emitente.razao));
  // The digest is read from the signed XML so ResumoNFe can repeat it in digVal.
  return {g.chave, g.xml, g.valorTotal, emissao, n.protocolo, Entre(g.xml, "digVal")};
}

TDocumentoDemo TDocumentosDemo::NFePorChave(const std::string& chave, const TEmpresaDemo& empresa,
                                            platform::TDateTime agora) const {
  // Checked before any substr or stoi: 44 digits with model "55" at characters 20 and 21, else an
  // empty document.
  if (chave.size() != 44 || !dfe::util::TextoSoDeDigitos(chave) || chave.substr(20, 2) != "55") return {};
  // The issuer of the key's state: the demo's own when the key names it,
  // else one at the address of the demo issuer of that state (under its own
  // name when it is one of the demo's).
  const std::string codigoUF = chave.substr(0, 2), cnpj = chave.substr(6, 14);
  const TEmitenteDemo* doEstado = nullptr;
  const TEmitenteDemo* mesmoCnpj = nullptr;
  // A later match overwrites an earlier one; the three demo issuers have distinct states and
  // CNPJs, so at most one matches each test.
  for (const auto& e : Emitentes()) {
    if (e.CodigoUF() == codigoUF) doEstado = &e;
    if (e.Parte.cnpj == cnpj) mesmoCnpj = &e;
  }
  // A key of a state without a demo issuer has no note.
  if (!doEstado) return {};
  // The demo issuer is used as is only when the key's CNPJ is that of the issuer of the key's
  // state; a demo CNPJ in another state's key goes through the copy below.
  const TEmitenteDemo* proprio = mesmoCnpj == doEstado ? mesmoCnpj : nullptr;
  const platform::TDateTime emissao = EmissaoDoMes(chave.substr(2, 4), agora);
  if (emissao == 0) return {};
  TEmitenteDemo outro;
  // A copy of the state's issuer keeps its address, and so its state, but takes the key's CNPJ; it
  // keeps a demo issuer's names when that CNPJ is one, else a generic name.
  if (!proprio) {
    outro = *doEstado;
    outro.Parte.cnpj = cnpj;
    outro.Parte.razao = mesmoCnpj ? mesmoCnpj->Parte.razao : "FORNECEDOR DEMONSTRACAO LTDA";
    outro.Parte.fantasia = mesmoCnpj ? mesmoCnpj->Parte.fantasia : "";
    // As many leading CNPJ digits as the state issuer's IE has, e.g. 9 for the ES issuer.
    outro.Parte.ie = cnpj.substr(0, doEstado->Parte.ie.size());
  }
  // Number (9 digits), numeric code (8), series (3) and the digit at 34 as emission kind are fed
  // to Nota; none can overflow int.
  TDocumentoDemo d = Nota(proprio ? *proprio : outro, empresa, emissao, std::stoi(chave.substr(25, 9)),
                          std::stoi(chave.substr(35, 8)), std::stoi(chave.substr(22, 3)), chave[34] - '0');
  // A key whose check digit does not add up has no note.
  return d.Chave == chave ? d : TDocumentoDemo{};
}

TDocumentoDemo TDocumentosDemo::CTe(const TEmitenteDemo& transportadora, const TEmitenteDemo& remetente,
                                    const TDocumentoDemo& nota, const TEmpresaDemo& empresa,
                                    platform::TDateTime emissao, int numero, int codigoNumerico) const {
  cd::Conhecimento c;
  c.emitente = transportadora.Parte;
  c.remetente = remetente.Parte;
  c.destinatario = Destinatario(empresa);
  // CFOP follows the sender's and the company's states, not the carrier's: the ES supplier to the
  // ES company gives 5353 though the carrier is in RS.
  c.cfop = c.remetente.endereco.uf == c.destinatario.endereco.uf ? "5353" : "6353";
  c.numero = numero;
  c.codigoNumerico = codigoNumerico;
  c.emissao = Instante(emissao);
  // 4.5 % of the note's total rounded to cents, plus 120: a total of 1000.00 gives round(4500)/100
  // + 120 = 165.00.
  c.valorFretePeso = std::round(nota.ValorTotal * 4.5) / 100.0 + 120;
  c.valorPedagio = 38.40;
  // Fixed at 12, unlike the notes, whose rate depends on the states.
  c.aliquotaIcms = 12;
  c.valorCarga = nota.ValorTotal;
  c.pesoBruto = 412.5;
  // Any sender other than the metals supplier, a generic issuer from NFePorChave included, is
  // described as foodstuffs.
  c.produtoPredominante =
      remetente.Parte.cnpj == FornecedorMetais().Parte.cnpj ? "FIXADORES E CHAPAS DE ACO" : "GENEROS ALIMENTICIOS";
  c.notas = {nota.Chave};
  c.rntrc = "45871236";
  // CT-e sequences are 2000000 + numero.
  c.protocolo = Protocolo(transportadora.CodigoUF(), emissao, 2000000 + numero);
  const cd::DocumentoGerado g = cd::XmlCTe(c, AssinanteDe(c.emitente.cnpj, c.emitente.razao));
  return {g.chave, g.xml, g.valorTotal, emissao, c.protocolo, Entre(g.xml, "digVal")};
}

std::string TDocumentosDemo::ResumoNFe(const TEmitenteDemo& emitente, const TDocumentoDemo& nota) {
  // Repeats the stored key, total (two decimals), digest and protocol; dhRecbto is 75 seconds
  // after emission. The issuer is passed apart and is not checked against the key.
  return std::string("<resNFe xmlns=\"") + kNsNFe + "\" versao=\"1.01\">" + E("chNFe", nota.Chave) +
         E("CNPJ", emitente.Parte.cnpj) + E("xNome", emitente.Parte.razao) + E("IE", emitente.Parte.ie) +
         E("dhEmi", cd::DataHoraXml(Instante(nota.Emissao))) + E("tpNF", "1") +
         E("vNF", cd::Decimal(nota.ValorTotal, 2)) +
         E("digVal", nota.DigestValue) + E("dhRecbto", cd::DataHoraXml(Instante(nota.Emissao) + 75)) +
         E("nProt", nota.Protocolo) + E("cSitNFe", "1") + "</resNFe>";
}

namespace {

// The same correction text goes into every letter.
const char* const kCorrecao =
    "Onde se le CFOP da natureza da operacao, leia-se VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS.";
// The condition of use that every correction letter carries.
const char* const kCondicaoUso =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

std::string ProtocoloEvento(const TEmitenteDemo& emitente, const TDocumentoDemo& nota, int sequencia) {
  // 3000000 plus the note's number (key digits 25 to 33) times 10 plus the sequence: number 42,
  // sequence 1 gives 3000421; the year comes from the note's emission, so letter and summary share
  // it.
  return Protocolo(emitente.CodigoUF(), nota.Emissao, 3000000 + std::stoll(nota.Chave.substr(25, 9)) * 10 + sequencia);
}

}  // namespace

std::string TDocumentosDemo::CartaCorrecao(const TEmitenteDemo& emitente, const TDocumentoDemo& nota,
                                           const TEmpresaDemo& empresa, platform::TDateTime quando,
                                           int sequencia) const {
  // "ID", event type 110110, the 44-digit key and the sequence through ZerosAEsquerda with width
  // 2.
  const std::string id = "ID110110" + nota.Chave + dfe::util::ZerosAEsquerda(sequencia, 2);
  // Built once and used both in the signed form and in the output, so the bytes written are the
  // bytes signed.
  const std::string conteudo =
      E("cOrgao", emitente.CodigoUF()) + E("tpAmb", "1") + E("CNPJ", emitente.Parte.cnpj) + E("chNFe", nota.Chave) +
      E("dhEvento", cd::DataHoraXml(Instante(quando))) + E("tpEvento", "110110") +
      E("nSeqEvento", std::to_string(sequencia)) + E("verEvento", "1.00") + "<detEvento versao=\"1.00\">" +
      E("descEvento", "Carta de Correcao") + E("xCorrecao", kCorrecao) + E("xCondUso", kCondicaoUso) + "</detEvento>";
  // The signed form declares the namespace on infEvento because canonicalizing that element inside
  // procEventoNFe carries the inherited declaration; the written infEvento relies on its
  // ancestor's.
  const std::string canonico = std::string("<infEvento xmlns=\"") + kNsNFe + "\" Id=\"" + id + "\">" + conteudo +
                               "</infEvento>";
  // Signs the canonical bytes, referring to the element by its Id.
  const std::string assinatura = AssinanteDe(emitente.Parte.cnpj, emitente.Parte.razao).Assinatura(canonico, id);
  const std::string protocolo = ProtocoloEvento(emitente, nota, sequencia);
  // Appends a registration answer: cStat 135, registered 3 seconds after the event, the company as
  // CNPJDest, and the event protocol both in the answer's Id and in nProt.
  return std::string("<procEventoNFe xmlns=\"") + kNsNFe + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"" +
         id + "\">" + conteudo + "</infEvento>" + assinatura + "</evento><retEvento versao=\"1.00\"><infEvento Id=\"ID" +
         protocolo + "\">" + E("tpAmb", "1") + E("verAplic", "SVRS202401151030") + E("cOrgao", emitente.CodigoUF()) +
         E("cStat", "135") + E("xMotivo", "Evento registrado e vinculado a NF-e") + E("chNFe", nota.Chave) +
         E("tpEvento", "110110") + E("xEvento", "Carta de Correcao registrada") +
         E("nSeqEvento", std::to_string(sequencia)) + E("CNPJDest", empresa.CNPJ) +
         E("dhRegEvento", cd::DataHoraXml(Instante(quando) + 3)) + E("nProt", protocolo) +
         "</infEvento></retEvento></procEventoNFe>";
}

std::string TDocumentosDemo::ResumoCartaCorrecao(const TEmitenteDemo& emitente, const TDocumentoDemo& nota,
                                                 platform::TDateTime quando, int sequencia) {
  // Same protocol as CartaCorrecao for the same note and sequence; dhRecbto here is 2 seconds
  // after the event, not 3.
  return std::string("<resEvento xmlns=\"") + kNsNFe + "\" versao=\"1.01\">" + E("cOrgao", emitente.CodigoUF()) +
         E("CNPJ", emitente.Parte.cnpj) + E("chNFe", nota.Chave) + E("dhEvento", cd::DataHoraXml(Instante(quando))) +
         E("tpEvento", "110110") + E("nSeqEvento", std::to_string(sequencia)) + E("xEvento", "Carta de Correção") +
         E("dhRecbto", cd::DataHoraXml(Instante(quando) + 2)) + E("nProt", ProtocoloEvento(emitente, nota, sequencia)) +
         "</resEvento>";
}

}  // namespace demo
