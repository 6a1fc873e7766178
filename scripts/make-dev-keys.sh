#!/usr/bin/env bash
# Creates, in the given folder, the development key material that is never committed:
#   app_key.p12.b64 / app_key.password  the app's PKCS#12 key container (Base64, 76-column lines)
#   ca.pem / ca.key                     a local test CA
#   server.pem / server.key             a certificate for the local servers (localhost, 127.0.0.1)
# Existing files are kept, so a rebuild does not change the keys.
set -euo pipefail
dir=${1:?usage: make-dev-keys.sh <folder>}
mkdir -p "$dir"
chmod 700 "$dir"
cd "$dir"
umask 077

if [ ! -f app_key.p12.b64 ] || [ ! -f app_key.password ]; then
  # 15 characters, like the production container's password
  openssl rand -hex 8 | cut -c1-15 | tr -d '\n' >app_key.password
  openssl req -x509 -newkey rsa:2048 -nodes -keyout app_key.pem -out app_cert.pem -days 3650 \
    -subj "/CN=telmora_remote app key" 2>/dev/null
  openssl pkcs12 -export -inkey app_key.pem -in app_cert.pem -name app \
    -passout file:app_key.password -out app_key.p12
  base64 -w 76 app_key.p12 >app_key.p12.b64
  rm -f app_key.pem app_cert.pem app_key.p12
fi

if [ ! -f ca.pem ] || [ ! -f server.pem ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
    -subj "/CN=telmora local test CA" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr \
    -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
    -days 3650 -extfile server.ext 2>/dev/null
  rm -f server.csr server.ext ca.srl
fi
