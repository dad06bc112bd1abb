// The loadable module of the import screen. Its exported entry points and state live in
// the screen unit (shell/Cli_sup03300.h); the module itself adds nothing of its own:
// loading it leaves no screen (boStCriado false) and unloading it does nothing.
#include "shell/Cli_sup03300.h"
