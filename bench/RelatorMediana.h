#pragma once
// The console output of Google Benchmark, plus one figure of each benchmark
// for the ratios the benchmarks print: the median of its repetitions, or its
// only run.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class TRelatorMediana : public benchmark::ConsoleReporter {
 public:
  // The figure of a run (documents per second, seconds per iteration ...);
  // none when the run has it not.
  using TFigura = std::function<std::optional<double>(const Run&)>;
  explicit TRelatorMediana(TFigura AFigura) : FFigura(std::move(AFigura)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::optional<double> valor = FFigura(r);
      if (!valor) continue;
      const std::string nome = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration)
        FExecucoes[nome].push_back(*valor);
      else if (r.aggregate_name == "median")
        FMediana[nome] = *valor;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The benchmark's figure: the median, or the last run; 0 when it did not run.
  double Figura(const std::string& nome) const {
    if (const auto m = FMediana.find(nome); m != FMediana.end()) return m->second;
    const auto e = FExecucoes.find(nome);
    return e == FExecucoes.end() || e->second.empty() ? 0 : e->second.back();
  }

 private:
  TFigura FFigura;
  std::map<std::string, std::vector<double>> FExecucoes;
  std::map<std::string, double> FMediana;
};

}  // namespace bench
