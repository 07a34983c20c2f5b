# Lists a GoogleTest program's test suites and their tests for CTest
# (cmake -P, after the program is linked; see trelvano_testes_por_suite in
# Trelvano.cmake, which registers one CTest test per suite from the list).
#
# Variables: EXE (the program), ARQUIVO (the file written), PASTA (working
# folder), ESPERA (seconds the listing may take).
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${PASTA}"
  TIMEOUT ${ESPERA}
  OUTPUT_VARIABLE saida
  ERROR_VARIABLE erros
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests: ${rc}\n${saida}\n${erros}")
endif()

# The listing: a suite's line ("Suite." or "Prefixo/Suite/0.  # TypeParam = …")
# followed by its tests' lines, indented ("  Teste", "  Teste/0  # GetParam() = …").
# Each suite becomes trelvano_suite(<suite> <test>...).
string(REPLACE ";" "\\;" saida "${saida}")
string(REPLACE "\n" ";" linhas "${saida}")
set(script "")
set(aberta FALSE)
foreach(linha IN LISTS linhas)
  if(linha MATCHES "^  +([^ #]+)")
    if(aberta)
      string(APPEND script " [==[${CMAKE_MATCH_1}]==]")
    endif()
  elseif(linha MATCHES "^([^ #]+)\\.( +#.*)?$")
    if(aberta)
      string(APPEND script ")\n")
    endif()
    string(APPEND script "trelvano_suite([==[${CMAKE_MATCH_1}]==]")
    set(aberta TRUE)
  endif()
endforeach()
if(aberta)
  string(APPEND script ")\n")
endif()
file(WRITE "${ARQUIVO}" "${script}")
