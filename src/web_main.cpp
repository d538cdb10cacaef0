// talvo in a web page: the game on the page's canvas, its data files in the page's own folder.
#include "platform/web/web_backend.h"
#include "startup/startup.h"

int main() {
  talvo::WebBackend backend;
  return talvo::RunTalvo(backend, "/talvo");
}
