#!/usr/bin/env bash
# The process handling of scripts/iniciar-demonstracao (the part of
# scripts/run after the build), run with small programs in place of the
# central stand-in, the demo services and the program: whatever happened to
# each of them, when the script ends nothing it started is left running.
#   iniciar-demonstracao_test.sh SCRIPT
# Each case prints its result as the test programs do ("[       OK ] ...").
set -uo pipefail
script="${1:?uso: iniciar-demonstracao_test.sh CAMINHO/scripts/iniciar-demonstracao}"
raiz="$(mktemp -d)"
pids_do_teste=()

# Whatever a failed case left behind goes with the test.
limpa() {
  local p
  for p in "${pids_do_teste[@]}" $(cat "$raiz"/*/home/pid-* 2>/dev/null); do
    kill -KILL "$p" 2>/dev/null
  done
  rm -rf "$raiz"
}
trap limpa EXIT

# A process that still runs (a zombie has ended).
vivo() {
  local estado
  estado=$(grep '^State:' "/proc/$1/status" 2>/dev/null) && [[ "$estado" != *Z* ]]
}

# Waits up to `limite` tenths of a second for a condition.
espera_ate() {
  local limite=$1 i
  shift
  for ((i = 0; i < limite; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
termina() { ! vivo "$1"; }

# The build folder of the case: a service records its pid, announces itself
# as the real ones do and waits; on SIGTERM it notes that it was asked to
# stop and ends. The program records its pid, says it is up and waits to
# be closed.
monta_compilacao() {
  local c=$1
  mkdir -p "$c/central" "$c/demo" "$c/app"
  local nome
  for nome in central/trelvano-central demo/trelvano-sefaz-demo; do
    cat >"$c/$nome" <<'SERVICO'
#!/usr/bin/env bash
nome="${0##*/}"
trap 'echo parado >"$TRELVANO_HOME/termo-$nome"; exit 0' TERM
exec 5<>"$TRELVANO_HOME/espera-$nome"
echo $$ >"$TRELVANO_HOME/pid-$nome"
echo "listening on https://127.0.0.1:0"
read -r -u 5
SERVICO
  done
  cat >"$c/app/trelvano" <<'PROGRAMA'
#!/usr/bin/env bash
echo $$ >"$TRELVANO_HOME/pid-trelvano"
echo pronto >"$TRELVANO_HOME/pronto"
read -r _ <"$TRELVANO_HOME/fechar"
PROGRAMA
  chmod +x "$c/central/trelvano-central" "$c/demo/trelvano-sefaz-demo" "$c/app/trelvano"
}

falhas=0
# caso NOME "SINAIS ANTES" FIM SITUACAO_ESPERADA
#   SINAIS ANTES: "servico=SINAL ..." sent once the program is up
#   FIM: fecha (the program is closed), quebra (the program is killed),
#        interrompe (the script gets SIGTERM)
caso() {
  local nome=$1 antes=$2 fim=$3 esperada=$4
  local inicio=${EPOCHREALTIME/[.,]/}
  local pasta="$raiz/$nome" erros=()
  local home="$pasta/home"
  echo "[ RUN      ] IniciarDemonstracao.$nome"
  monta_compilacao "$pasta/build"
  mkdir -p "$home"
  mkfifo "$home/pronto" "$home/fechar" "$home/espera-trelvano-central" "$home/espera-trelvano-sefaz-demo"
  exec 3<>"$home/pronto" 4<>"$home/fechar"
  TRELVANO_HOME="$home" "$script" "$pasta/build" </dev/null >"$pasta/saida" 2>&1 &
  local pid_script=$!
  pids_do_teste+=("$pid_script")
  if ! read -r -t 20 -u 3 _; then
    erros+=("o programa não iniciou em 20 s")
  else
    # The processes by the names the cases use ("central=KILL").
    local -A programa=([central]=trelvano-central [sefaz]=trelvano-sefaz-demo [trelvano]=trelvano) pid=()
    local quem sinal
    for quem in "${!programa[@]}"; do
      pid[$quem]=$(cat "$home/pid-${programa[$quem]}")
    done
    for sinal in $antes; do
      quem=${sinal%%=*}
      kill "-${sinal#*=}" "${pid[$quem]}"
      [ "${sinal#*=}" = KILL ] && espera_ate 50 termina "${pid[$quem]}"
    done
    case $fim in
      fecha) echo fechar >&4 ;;
      quebra) kill -KILL "${pid[trelvano]}" ;;
      interrompe) kill -TERM "$pid_script" ;;
    esac
    if ! espera_ate 150 termina "$pid_script"; then
      erros+=("o script não terminou em 15 s")
    else
      local situacao=0
      wait "$pid_script" || situacao=$?
      [ "$situacao" = "$esperada" ] || erros+=("o script terminou com $situacao, esperado $esperada")
    fi
    for quem in "${!programa[@]}"; do
      vivo "${pid[$quem]}" && erros+=("$quem (pid ${pid[$quem]}) ficou rodando")
    done
    # A service the case left running was asked to stop, not killed.
    for quem in central sefaz; do
      if [[ " $antes " != *" $quem="* && ! -e "$home/termo-${programa[$quem]}" ]]; then
        erros+=("$quem não recebeu o pedido de parada (SIGTERM)")
      fi
    done
  fi
  exec 3>&- 4>&-
  local fim_us=${EPOCHREALTIME/[.,]/}
  local ms=$(((fim_us - inicio) / 1000))
  if ((${#erros[@]} == 0)); then
    echo "[       OK ] IniciarDemonstracao.$nome ($ms ms)"
  else
    printf '  %s\n' "${erros[@]}"
    echo "  saída do script:"
    sed 's/^/    /' "$pasta/saida"
    echo "[  FAILED  ] IniciarDemonstracao.$nome ($ms ms)"
    falhas=$((falhas + 1))
  fi
}

caso ProgramaFechado "" fecha 0
caso CentralTerminadoAntesDoProgramaFechar "central=KILL" fecha 0
caso CentralTerminadoEDemoParadoPorSinal "central=KILL sefaz=STOP" fecha 0
caso ProgramaQuebrado "" quebra 137
caso ScriptInterrompido "" interrompe 143
((falhas == 0))
