#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    # The test builds' linker.
    lld
    qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev libqt5multimedia5-plugins
    zlib1g-dev libminizip-dev libasound2-dev libbenchmark-dev
    # Sample files of every depth, and resampling of rates a tone cannot hold.
    libsndfile1-dev libsoxr-dev
    # The yardstick the conversion benchmark sets the conversion's time beside.
    sox
    # The mount tables, read as mount(8) reads them.
    libmount-dev
    # The desktop Trash a replaced tone file goes to.
    libglib2.0-dev
    # Icons drawn from their vector sources at any scale.
    libqt5svg5-dev
    clang libclang-rt-14-dev
    # Listening to 16-bit WAV and AIFF files in the tone builder, and a sound sink.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-alsa gstreamer1.0-pulseaudio
    # GStreamer writing WAV and AIFF to a pipe, for the tests of the sizes it leaves open.
    gstreamer1.0-tools
    # The forms' Helvetica-metric font, and the glyphs of their few Japanese labels.
    fonts-liberation fonts-sawarabi-gothic
    # A virtual X11 display for the tests of what a desktop shows.
    xvfb xauth x11-utils
    # A window manager, for the tests of how the windows stack.
    openbox
    # A session manager, for the tests of checkpoints and logouts.
    x11-session-utils
    # The session manager's side of the protocol, which the tests speak to the application.
    libsm-dev libice-dev
    # A FAT file system in user space, for the tests of a USB stick's case-blind names.
    fusefat fuse3 dosfstools
    # A session bus of the tests' own, for the desktop portal's file chooser they stand in for.
    dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
