/*
 * Hands the command line to the host's start-up and returns its exit code.
 */
#include "lib/run.h"

int main(int argc, char** argv) { return corvanta::run(argc, argv); }
