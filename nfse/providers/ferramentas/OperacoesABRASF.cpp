/*
 * Holds one table of ABRASF operations, each tagged by layout, and derives from it each dialect's
 * method-to-service map, plus the naming variants some services use. Binding filters rows by
 * layout and by an exclusion list, calling the caller's factory once per kept row; the v1 form
 * then adds extra rows by method. The helpers rename an operation or its messages and strip a
 * default namespace declaration from a request text.
 */
#include "nfse/providers/ferramentas/OperacoesABRASF.h"

#include <algorithm>
#include <cctype>

#include "platform/Text.h"

namespace nfse {

namespace {

// Ambos rows belong to both contracts; V1 and V2 rows belong to one only.
enum class TLayoutABRASF { Ambos, V1, V2 };

struct TLinhaOperacao {
  TOperacaoABRASF Operacao;
  TLayoutABRASF Layout;
};

const std::vector<TLinhaOperacao>& Operacoes() {
  using enum TLayoutABRASF;
  // Each method appears in a single row, so a lookup by method finds at most one entry; the table
  // is built once, on first use.
  static const std::vector<TLinhaOperacao> operacoes{
      {{TMetodo::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"}, Ambos},
      {{TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"}, V2},
      {{TMetodo::tmGerar, "GerarNfse", "GerarNfseResposta"}, V2},
      {{TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"}, V1},
      {{TMetodo::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"}, Ambos},
      {{TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"}, Ambos},
      {{TMetodo::tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"}, V1},
      {{TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta"}, V2},
      {{TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
       V2},
      {{TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"}, V2},
      {{TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"}, Ambos},
      {{TMetodo::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"}, V2},
  };
  return operacoes;
}

std::map<TMetodo, TServicoNFSe> Binding(TLayoutABRASF ALayout, const TServicoDaOperacao& AServico,
                                        const std::vector<TMetodo>& AFora) {
  std::map<TMetodo, TServicoNFSe> r;
  for (const TLinhaOperacao& l : Operacoes()) {
    // With V1 this keeps the 4 Ambos rows plus 2 V1 rows (6); with V2, the 4 plus 6 (10).
    if (l.Layout != TLayoutABRASF::Ambos && l.Layout != ALayout) continue;
    if (std::find(AFora.begin(), AFora.end(), l.Operacao.Metodo) != AFora.end()) continue;
    r.emplace(l.Operacao.Metodo, AServico(l.Operacao));
  }
  return r;
}

}  // namespace

std::map<TMetodo, TServicoNFSe> BindingABRASFv1(const TServicoDaOperacao& AServico,
                                                const TOperacoesBindingABRASFv1& AOperacoes) {
  std::map<TMetodo, TServicoNFSe> r = Binding(TLayoutABRASF::V1, AServico, AOperacoes.Fora);
  // Mais is applied after Fora and may name rows of any layout, so a method in both lists ends up
  // bound; emplace keeps an entry already present.
  for (const TLinhaOperacao& l : Operacoes())
    if (std::find(AOperacoes.Mais.begin(), AOperacoes.Mais.end(), l.Operacao.Metodo) != AOperacoes.Mais.end())
      r.emplace(l.Operacao.Metodo, AServico(l.Operacao));
  return r;
}

std::map<TMetodo, TServicoNFSe> BindingABRASFv2(const TServicoDaOperacao& AServico, const std::vector<TMetodo>& AFora) {
  return Binding(TLayoutABRASF::V2, AServico, AFora);
}

std::string OperacaoFaixa(const TOperacaoABRASF& AOperacao) {
  return AOperacao.Metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfseFaixa" : AOperacao.Operacao;
}

std::string OperacaoMinuscula(const TOperacaoABRASF& AOperacao) {
  std::string op = AOperacao.Operacao;
  // Only the first letter changes; the unsigned char cast keeps tolower defined for bytes above
  // 127.
  if (!op.empty()) op[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(op[0])));
  return op;
}

std::string MensagemEnvio(const TOperacaoABRASF& AOperacao) {
  const std::string& r = AOperacao.Resposta;
  constexpr std::string_view kResposta = "Resposta";
  // A name not ending in "Resposta" comes back unchanged; "CancelarNfseResposta" becomes
  // "CancelarNfseEnvio".
  if (r.size() < kResposta.size() || r.compare(r.size() - kResposta.size(), kResposta.size(), kResposta) != 0) return r;
  return r.substr(0, r.size() - kResposta.size()) + "Envio";
}

std::string MensagemEnvio(TMetodo AMetodo) {
  for (const TLinhaOperacao& l : Operacoes())
    if (l.Operacao.Metodo == AMetodo && l.Layout != TLayoutABRASF::V2) return MensagemEnvio(l.Operacao);
  return {};
}

std::string RespostaPorFaixa(const TOperacaoABRASF& AOperacao) {
  return AOperacao.Metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfsePorFaixaResposta" : AOperacao.Resposta;
}

void RetirarNameSpace(std::string& AEnvio, const TRetiradaNameSpace& ARetirada) {
  if (ARetirada.NameSpace.empty()) return;
  // The match is on this exact text, with double quotes and one leading space: NameSpace "urn:a"
  // removes ` xmlns="urn:a"`, but not a single-quoted declaration.
  const std::string atributo = " xmlns=\"" + ARetirada.NameSpace + "\"";
  if (ARetirada.Todas) {
    AEnvio = platform::ReplaceAll(AEnvio, atributo, "");
    return;
  }
  if (const auto p = AEnvio.find(atributo); p != std::string::npos) AEnvio.erase(p, atributo.size());
}

}  // namespace nfse
