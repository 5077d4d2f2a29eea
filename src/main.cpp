// varnock: builds MODFLOW package files from a response file (see README).
#include "control/driver.hpp"

int main(int argc, char** argv) { return varnock::run_program(argc, argv); }
