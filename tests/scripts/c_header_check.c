/* A C caller of the two exports. */
#include <stddef.h>

#include "zv_api.h"

int main(void) {
  char *response = NULL;
  ZV_OperateDisk("", &response);
  ZV_FreeMemory(&response);
  return response == NULL ? 0 : 1;
}
