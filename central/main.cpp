/*
 * Program entry: hands the arguments to CentralMain and returns its result.
 */
#include "central/CentralServer.h"

int main(int argc, char** argv) { return central::CentralMain(argc, argv); }
