#include "cli/cli_main.h"

namespace ravelin {

int CliMain(int, char**)
{
    return 0;
}

}  // namespace ravelin
