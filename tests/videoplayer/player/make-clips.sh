#!/bin/sh
# Makes the clips that the video player's tests play.
# Usage: make-clips.sh <ffmpeg> <output folder>
set -eu

ffmpeg=$1
out=$2
mkdir -p "$out"
cd "$out"

ff() {
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"
}

# Lossless pictures whose grey level is eight times their index (mod 32), so
# every shown picture tells which frame it was.
numbered() {
    echo "color=c=black:s=16x8:r=25:d=$1,format=rgb24,geq=r='mod(N,32)*8':g='mod(N,32)*8':b='mod(N,32)*8'"
}
# Audio whose sample frame n holds n mod 32768 (and 32767 minus that in the
# second channel): exact in 16-bit PCM.
up="mod(n,32768)/32768"
down="(32767-mod(n,32768))/32768"

ff -f lavfi -i "$(numbered 1.2)" -c:v rawvideo -pix_fmt rgb24 silent.nut
ff -f lavfi -i "$(numbered 1.2)" -f lavfi -i "aevalsrc=exprs='$up|$down':s=44100:d=1.2" \
    -c:v rawvideo -pix_fmt rgb24 -c:a pcm_s16le stereo.nut
ff -f lavfi -i "$(numbered 0.4)" -f lavfi -i "aevalsrc=exprs='$up':s=8000:d=0.4" \
    -c:v rawvideo -pix_fmt rgb24 -c:a pcm_s16le mono.nut
ff -f lavfi -i "$(numbered 8)" -f lavfi -i "aevalsrc=exprs='$up':s=8000:d=8" \
    -c:v rawvideo -pix_fmt rgb24 -c:a pcm_s16le long.nut
printf 'Not a video at all.\n' > notes.txt
# Wider than the 16 bits in which the library hands the size over.
ff -f lavfi -i "color=c=black:s=32768x2:r=25:d=0.08,format=rgb24" -c:v rawvideo -pix_fmt rgb24 wide.nut
