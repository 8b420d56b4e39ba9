# Writes the page's service worker (make web): TEMPLATE with its cache's
# name, pick6-VERSION-DIGEST (DIGEST the first 16 hex digits of a SHA-256
# over the FILES of SITE, names and contents, in order), and the list of
# those files, which it keeps for offline use.
#   cmake -D SITE=... -D FILES=a;b -D VERSION=... -D TEMPLATE=... -D OUTPUT=... -P service_worker.cmake
set(summary "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND summary "${name} ${digest}\n")
  string(APPEND names "  '${name}',\n")
endforeach()
string(SHA256 digest "${summary}")
string(SUBSTRING ${digest} 0 16 digest)
set(PICK6_CACHE "pick6-${VERSION}-${digest}")
set(PICK6_FILES "${names}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
