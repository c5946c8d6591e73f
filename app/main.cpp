#include <cstddef>

#include "app/modes.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  korvath::prepare_console();
  korvath::run({argv, static_cast<size_t>(argc)});
  return 0;  // Whatever happened: the printed lines are the tool's only report.
}
