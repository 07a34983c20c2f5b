#pragma once
// Where a free text goes in the answers of the returned-notes table
// (NotasDevolvidas.h): beside a mark every note of the answer has, an
// element that holds the text, and the field of the note the class's reader
// reads it into. The ABRASF answers carry it as the service's
// "Discriminacao"; the layouts of their own in the element their readers
// take the free text from.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "NotasDevolvidas.h"
#include "RespostasDaVarredura.h"
#include "nfse/framework/NFSe.h"
#include "platform/Text.h"

namespace texto_na_resposta {

using nfse::TNFSe;
// The notes of the fixtures a sweep puts its text or values in.
using respostas_da_varredura::Arquivo;
using respostas_da_varredura::CorpoSoap;
using respostas_da_varredura::Elemento;

// A free text of the note.
using TCampo = std::string (*)(const TNFSe&);
inline std::string Discriminacao(const TNFSe& n) { return n.Servico.Discriminacao; }
inline std::string OutrasInformacoes(const TNFSe& n) { return n.OutrasInformacoes; }
inline std::string DescricaoDoItem(const TNFSe& n) {
  return n.Servico.ItemServico.Count() > 0 ? n.Servico.ItemServico.Items(0).Descricao : std::string();
}

struct TLugar {
  // Text every note of the answer has; the element goes right after it.
  std::string Marca;
  // The element, "{texto}" where the text goes.
  std::string Elemento;
  TCampo Campo = &Discriminacao;
};

// The ABRASF answers: the service's description beside the competence (in
// either of the date forms of the table's answers).
inline const TLugar kAbrasf{"</Competencia>", "<Servico><Discriminacao>{texto}</Discriminacao></Servico>"};

// The place of the class's answers; nullptr for a layout of its own whose
// answers have none here.
inline const TLugar* LugarDoTexto(const std::string& AClasse) {
  static const std::map<std::string, TLugar> proprios{
      {"TVORuNFSeProviderConam", {"<NumNf>5551</NumNf>", "<DiscrSrv>{texto}</DiscrSrv>"}},
      {"TVORuNFSeProviderGeisWeb",
       {"</IdentificacaoNfse>", "<Servico><Discriminacao>{texto}</Discriminacao></Servico>"}},
      {"TVORuNFSeProviderRLZ",
       {"<numero>5551</numero>", "<servicos><servico><atividade>{texto}</atividade></servico></servicos>",
        &DescricaoDoItem}},
      {"TVORuNFSeProviderSigISS", {"<nota>5551</nota>", "<descricao>{texto}</descricao>"}},
      {"TVORuNFSeProviderSigISS101", {"<nota>5551</nota>", "<descricao>{texto}</descricao>"}},
      {"TVORuNFSeProviderSigISS103", {"<RpsNumero>999</RpsNumero>", "<Discriminacao>{texto}</Discriminacao>"}},
      {"TVORuNFSeProviderSmarAPD", {"<NumeroNota>5551</NumeroNota>", "<Observacao>{texto}</Observacao>",
                                    &OutrasInformacoes}},
      {"TVORuNFSeProviderPrescon",
       {"</NfeCabecario>", "<DetalhesServico><descricao>{texto}</descricao></DetalhesServico>"}},
      {"TVORuNFSeProviderISSDSF", {"</ChaveNFe>", "<DescricaoRPS>{texto}</DescricaoRPS>", &OutrasInformacoes}},
      {"TVORuNFSeProviderISSCampinas", {"</ChaveNFe>", "<DescricaoRPS>{texto}</DescricaoRPS>", &OutrasInformacoes}},
      {"TVORuNFSeProviderSiat", {"</ChaveNFe>", "<DescricaoRPS>{texto}</DescricaoRPS>", &OutrasInformacoes}},
      {"TVORuNFSeProviderISSSaoPaulo", {"</ChaveNFe>", "<Discriminacao>{texto}</Discriminacao>"}},
      {"TVORuNFSeProviderEquiplano",
       {"<nrNfse>5551</nrNfse>",
        "<listaServicos><servico><dsDiscriminacaoServico>{texto}</dsDiscriminacaoServico></servico></listaServicos>",
        &DescricaoDoItem}},
  };
  const auto proprio = proprios.find(AClasse);
  if (proprio != proprios.end()) return &proprio->second;
  const notas_devolvidas::TLinha* linha = notas_devolvidas::LinhaDe(AClasse);
  return linha && !linha->Operacoes.empty() ? &kAbrasf : nullptr;
}

// The answer with the element holding the text (as XML: escape it first)
// after each mark.
inline std::string ComTexto(const std::string& AResposta, const TLugar& ALugar, const std::string& ATextoXml) {
  const std::string r = platform::ReplaceAll(
      AResposta, ALugar.Marca, ALugar.Marca + platform::ReplaceAll(ALugar.Elemento, "{texto}", ATextoXml));
  EXPECT_NE(r, AResposta) << "resposta sem \"" << ALugar.Marca << "\"";
  return r;
}

// The operation of the returned-notes table the sweeps run for a class (a
// list one when the class has it) and its answer.
struct TOperacaoDaClasse {
  nfse::TMetodo Metodo{};
  std::string Resposta;
  bool Envelope = true;
  std::function<void(nfse::TVORuNFSe&)> Executar;
};
// NFSeBrasil answers its batch consult with the notes' documents in
// "RespostaLoteRps", in "return", its dates written day first, not with the
// ABRASF answer of the table.
inline TOperacaoDaClasse OperacaoDaClasse(const notas_devolvidas::TLinha& ALinha) {
  if (!ALinha.Operacoes.empty()) {
    const char letra = ALinha.Operacoes.find('L') != std::string::npos ? 'L' : ALinha.Operacoes.front();
    const nfse::TMetodo metodo = notas_devolvidas::Operacao(letra);
    if (ALinha.Classe == "TVORuNFSeProviderNFSeBrasil")
      return {nfse::TMetodo::tmConsultarLote,
              "<return><RespostaLoteRps><status>4</status><notas><nota><xml><CompNfse><Nfse><InfNfse Id=\"nfse5551\">"
              "<Numero>5551</Numero><DataEmissao>01/04/2024</DataEmissao><Competencia>202404</Competencia></InfNfse>"
              "</Nfse></CompNfse></xml></nota></notas></RespostaLoteRps></return>",
              ALinha.Envelope,
              {}};
    return {metodo, ALinha.Resposta(metodo), ALinha.Envelope, {}};
  }
  const notas_devolvidas::TOperacaoPropria& o = ALinha.Proprias.front();
  return {o.Metodo, o.Resposta, o.Envelope, o.Executar};
}

// The operation run against the reply body given: what the note numbered
// 5551 (its number read, or its number in the note's XML) reads in the
// field, or what was left instead (the failure, the error rows).
inline std::string LerDaResposta(testnfse::AmbienteDialeto& a, const TOperacaoDaClasse& AOperacao,
                                 const std::string& ACorpo, TCampo ACampo) {
  const std::string falha =
      respostas_da_varredura::Executar(a, ACorpo, AOperacao.Envelope, AOperacao.Metodo, AOperacao.Executar);
  if (!falha.empty()) return falha;
  if (const nfse::TNotaFiscal* nota = respostas_da_varredura::NotaQueTraz(a.nfse, "5551")) return ACampo(nota->NFSe());
  return "nota não lida; erros: " +
         ::testing::PrintToString(testnfse::Linhas(testnfse::RespostaDaOperacao(a.nfse, AOperacao.Metodo).Erros));
}

}  // namespace texto_na_resposta
