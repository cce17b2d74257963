#!/bin/sh
# Installs the Debian 12 packages the build and the tests need; does nothing when they are all there.
set -eu
PACKAGES="cmake ninja-build g++ clang-14 libclang-rt-14-dev lld pkg-config libgtest-dev libgmock-dev libbenchmark-dev dcmtk libdcmtk-dev qt6-base-dev fonts-liberation fonts-dejavu-core libopenjp2-7-dev libjpeg62-turbo-dev dicom3tools ccache xvfb x11-apps x11-utils xdotool imagemagick python3-pil poppler-utils libavcodec-dev libavformat-dev libavutil-dev ffmpeg qt6-translations-l10n"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
