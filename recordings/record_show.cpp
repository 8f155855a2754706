#include "recordings/record_show.h"

#include <cstdio>

namespace zizivi {

int RecordShow(const ShowOptions&) {
  std::fputs("zizivi97: recordings are not built yet\n", stderr);
  return 2;
}

}  // namespace zizivi
