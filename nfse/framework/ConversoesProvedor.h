#pragma once
// The code conversions that a provider dialect may replace. Municipal NFS-e
// services disagree on the codes of the same fiscal facts, so the provider
// base carries these conversions as virtual operations; this class holds them
// with the default codes of the ABRASF layouts. The provider interface and
// the provider base derive from it, readers reach the conversions through the
// provider they hold, and a dialect overrides single operations, handing the
// values it does not treat to these defaults.
//
// Text of a value: the text of the last row of the default table holding the
// value, the empty text when none. Value of a text: compared without regard
// to letter case and without trimming, the last matching row with `ok` true;
// otherwise `ok` false and the value of the table's first row. Descriptions:
// a fixed text per value, the empty text for a value without one. Nothing
// here raises.
#include <string>
#include <string_view>

#include "nfse/framework/Conversao.h"

namespace nfse {

class TConversoesProvedorNFSe {
 public:
  virtual ~TConversoesProvedorNFSe() = default;

  virtual std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const;
  virtual TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const;
  virtual std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const;

  virtual std::string SimNaoToStr(TnfseSimNao t) const;
  virtual TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const;
  virtual std::string SimNaoDescricao(TnfseSimNao t) const;

  virtual std::string SimNaoOpcToStr(TnfseSimNaoOpc t) const;
  virtual TnfseSimNaoOpc StrToSimNaoOpc(bool& ok, std::string_view s) const;

  virtual std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const;
  virtual TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const;
  virtual std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const;

  virtual std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) const;
  virtual TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, std::string_view s) const;
  virtual std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const;

  virtual std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const;
  virtual TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, std::string_view s) const;
  virtual std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const;

  virtual std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const;

  virtual std::string TipoPessoaToStr(TTipoPessoa t) const;
  virtual TTipoPessoa StrToTipoPessoa(bool& ok, std::string_view s) const;

  virtual std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t) const;
  virtual TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, std::string_view s) const;
  virtual std::string ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) const;

  virtual std::string TipoRPSToStr(TTipoRPS t) const;
  virtual TTipoRPS StrToTipoRPS(bool& ok, std::string_view s) const;

  virtual std::string SituacaoTribToStr(TSituacaoTrib t) const;
  virtual TSituacaoTrib StrToSituacaoTrib(bool& ok, std::string_view s) const;

  virtual std::string TributacaoToStr(TTributacao t) const;
  virtual TTributacao StrToTributacao(bool& ok, std::string_view s) const;
  virtual std::string TributacaoDescricao(TTributacao t) const;

  virtual std::string TipoDeducaoToStr(TTipoDeducao t) const;
  virtual TTipoDeducao StrToTipoDeducao(bool& ok, std::string_view s) const;

  virtual std::string DeducaoPorToStr(TDeducaoPor t) const;
  virtual TDeducaoPor StrToDeducaoPor(bool& ok, std::string_view s) const;

  virtual std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const;
  virtual TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const;

  virtual std::string CondicaoPagToStr(TnfseCondicaoPagamento t) const;
  virtual TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, std::string_view s) const;

  virtual std::string StatusRPSToStr(TStatusRPS t) const;
  virtual TStatusRPS StrToStatusRPS(bool& ok, std::string_view s) const;
};

}  // namespace nfse
