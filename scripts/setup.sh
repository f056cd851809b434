#!/usr/bin/env bash
# Installs what the build and the tests need, only what is missing. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsodium-dev libcurl4-openssl-dev libbrotli-dev brotli
  librsvg2-common libpng-dev libjpeg-dev libwebp-dev libgif-dev zlib1g-dev liblcms2-dev icc-profiles-free libgtest-dev
  emscripten nodejs chromium xvfb xauth minisign pngcheck unzip python3 imagemagick potrace librsvg2-bin
  openssl libjson-glib-dev libsoup-3.0-dev x11-utils python3-onnx locales
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: instalando pacotes do sistema: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The desktop tests run GTK in Brazilian Portuguese (its own dialog labels come from this locale).
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
  echo "setup: gerando a localidade pt_BR.UTF-8"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

command -v npm >/dev/null || { echo "setup: npm não encontrado (vem com o Node.js 20)"; exit 1; }

# npm packages: reinstall only when the lock file changed since the last install.
stamp=node_modules/.kolmipro-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "setup: instalando pacotes npm"
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
