// dashwright-record-lap OUT.csv: records the example lap (example_lap.h)
// with the plug-in's recorder and writes it to OUT.csv.
#include <iostream>
#include <string>

#include "example_lap.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dashwright-record-lap OUT.csv\n";
    return 2;
  }
  std::string error;
  if (!RecordExampleLap(argv[1], error)) {
    std::cerr << "dashwright-record-lap: " << error << "\n";
    return 1;
  }
  std::cout << argv[1] << "\n";
  return 0;
}
