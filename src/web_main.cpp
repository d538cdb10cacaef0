// talvo in a web page: the game on the page's canvas, its data files in a folder the browser keeps
// (copied from the page's own files on the first visit).
#include "platform/web/web_backend.h"
#include "startup/startup.h"

int main() {
  talvo::WebBackend backend;
  backend.OpenStorage("/talvo", "/shipped");
  const int code = talvo::RunTalvo(backend, "/talvo");
  backend.Ended();
  return code;
}
