#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core: it drives Debian's chromium and
# downloads no browser) exactly as package-lock.json names them, unless they are there.
set -euo pipefail
cd "$(dirname "$0")"
command -v npm >/dev/null || { echo "setup: npm is missing" >&2; exit 1; }
if [ -f node_modules/.package-lock.json ] && [ node_modules/.package-lock.json -nt package-lock.json ]; then
    exit 0
fi
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
