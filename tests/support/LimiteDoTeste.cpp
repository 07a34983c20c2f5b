// A time limit for each test, linked into every test program
// (trelvano_tests). The tests of a suite run one after the other in one
// process (cmake/Trelvano.cmake), so CTest's limit covers the whole suite;
// this one names the test that hangs. When a test (or a suite's set-up or
// tear-down) runs for longer than TRELVANO_LIMITE_TESTE seconds (default
// 300, the limit each test had as a process of its own), the program prints
// which one and ends with a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

class LimiteDoTeste : public testing::EmptyTestEventListener {
 public:
  explicit LimiteDoTeste(std::chrono::seconds limite) : limite_(limite), vigia_([this] { Vigia(); }) {}
  ~LimiteDoTeste() override {
    {
      std::lock_guard lock(mutex_);
      fim_ = true;
    }
    mudou_.notify_all();
    vigia_.join();
  }

  void OnTestSuiteStart(const testing::TestSuite& suite) override {
    Marca(std::string(suite.name()) + " (preparação da suíte)");
  }
  void OnTestStart(const testing::TestInfo& teste) override {
    Marca(std::string(teste.test_suite_name()) + "." + teste.name());
  }
  void OnTestEnd(const testing::TestInfo& teste) override {
    Marca(std::string(teste.test_suite_name()) + "." + teste.name() + " (fim do teste)");
  }
  void OnTestSuiteEnd(const testing::TestSuite& suite) override {
    Marca(std::string(suite.name()) + " (encerramento da suíte)");
  }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    std::lock_guard lock(mutex_);
    armado_ = false;
  }

 private:
  // A step begins: it has the limit from now on.
  void Marca(std::string etapa) {
    {
      std::lock_guard lock(mutex_);
      etapa_ = std::move(etapa);
      prazo_ = std::chrono::steady_clock::now() + limite_;
      armado_ = true;
    }
    mudou_.notify_all();
  }

  void Vigia() {
    std::unique_lock lock(mutex_);
    while (!fim_) {
      if (!armado_) {
        mudou_.wait(lock);
        continue;
      }
      const auto prazo = prazo_;
      mudou_.wait_until(lock, prazo);
      if (!fim_ && armado_ && prazo_ == prazo && std::chrono::steady_clock::now() >= prazo) {
        std::fprintf(stderr, "\n[  LIMITE  ] %s: mais de %lld s; o programa termina aqui\n", etapa_.c_str(),
                     static_cast<long long>(limite_.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
  }

  const std::chrono::seconds limite_;
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::string etapa_;
  std::chrono::steady_clock::time_point prazo_;
  bool armado_ = false;
  bool fim_ = false;
  std::thread vigia_;
};

std::chrono::seconds Limite() {
  const char* texto = std::getenv("TRELVANO_LIMITE_TESTE");
  const long segundos = texto && *texto ? std::strtol(texto, nullptr, 10) : 0;
  return std::chrono::seconds(segundos > 0 ? segundos : 300);
}

// Registered before main: GoogleTest keeps (and deletes) the listener.
const bool registrado = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new LimiteDoTeste(Limite()));
  return true;
}();

}  // namespace
