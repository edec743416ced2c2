# Writes the page's service worker: sw.js.in with the list of the page's files and a digest of
# their contents, so that the cache it keeps them in is named after this very build.
#   cmake -DPAGE_DIR=<folder> -DTEMPLATE=<sw.js.in> "-DFILES=index.html;page.js;..." -P service_worker.cmake
set(contents "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 "${PAGE_DIR}/${file}" digest)
  string(APPEND contents "${file} ${digest}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 PAGE_DIGEST "${contents}")
string(SUBSTRING "${PAGE_DIGEST}" 0 16 PAGE_DIGEST)
list(JOIN quoted ", " PAGE_FILES)
configure_file("${TEMPLATE}" "${PAGE_DIR}/sw.js" @ONLY)
