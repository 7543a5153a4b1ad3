// The console front end.
#include "cli/cli_main.h"

int main(int argc, char** argv)
{
    return ravelin::CliMain(argc, argv);
}
