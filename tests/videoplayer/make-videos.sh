#!/bin/sh
# Makes the clips that the Reelcast tests play.
# Usage: make-videos.sh <ffmpeg> <output folder>
set -eu

ffmpeg=$1
out=$2
mkdir -p "$out"
cd "$out"

ff() {
    "$ffmpeg" -nostdin -hide_banner -loglevel error -y "$@"
}

# Audio whose every sample tells its position: the first channel counts
# n mod 32768 up, the second counts the same value down from 32767. The
# fractions k / 32768 are exact in every sample format, so the decoded 16-bit
# values must come out exactly.
up="mod(n,32768)/32768"
down="(32767-mod(n,32768))/32768"
stereo="aevalsrc=exprs='$up|$down'"
mono="aevalsrc=exprs='$up'"

# Video with 16-bit PCM; x264's defaults reorder pictures, so the decoder holds
# the last ones back until it is drained.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i "$stereo:s=22050:d=1" \
    -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le av.mkv

# Interleaved float and planar 16-bit audio, which must be converted.
ff -f lavfi -i color=c=black:s=32x24:r=25:d=0.4 -f lavfi -i "$mono:s=16000:d=0.4" \
    -c:v libx264 -pix_fmt yuv420p -c:a pcm_f32le float.mkv
ff -f lavfi -i color=c=black:s=32x24:r=25:d=0.4 -f lavfi -i "$stereo:s=44100:d=0.4" \
    -c:v libx264 -pix_fmt yuv420p -c:a alac -sample_fmt s16p planar.mkv

# The audio stream comes first.
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i "$stereo:s=22050:d=1" \
    -map 1:a -map 0:v -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le audiofirst.mkv

ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p noaudio.mkv

# Packets of 650 mono samples: 1,300 bytes each.
ff -f lavfi -i color=c=black:s=32x24:r=25:d=0.5 -f lavfi -i "$mono:s=8000:d=0.5" \
    -af asetnsamples=n=650 -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le chunks1300.mkv

# Lossless RGB pictures with known words: one solid colour, four quadrants,
# and frames whose grey level is eight times their index.
ff -f lavfi -i color=c=0x336699:s=16x8:r=25:d=0.2,format=rgb24 -c:v rawvideo -pix_fmt rgb24 solid.nut
ff -f lavfi -i color=c=0xFF0000:s=16x8:r=25:d=0.2,format=rgb24 -f lavfi -i color=c=0x00FF00:s=16x8:r=25:d=0.2,format=rgb24 \
    -f lavfi -i color=c=0x0000FF:s=16x8:r=25:d=0.2,format=rgb24 -f lavfi -i color=c=0xFFFFFF:s=16x8:r=25:d=0.2,format=rgb24 \
    -filter_complex "[0][1]hstack[top];[2][3]hstack[bottom];[top][bottom]vstack" \
    -c:v rawvideo -pix_fmt rgb24 quadrants.nut
ff -f lavfi -i "color=c=black:s=16x8:r=25:d=1.2,format=rgb24,geq=r='N*8':g='N*8':b='N*8'" \
    -c:v rawvideo -pix_fmt rgb24 numbered.nut

# Ten red pictures at 64x48, then ten blue ones at 32x24 in the same stream.
ff -f lavfi -i color=c=red:s=64x48:r=25:d=0.4 -c:v libx264 -bf 0 -pix_fmt yuv420p -f h264 big.h264
ff -f lavfi -i color=c=blue:s=32x24:r=25:d=0.4 -c:v libx264 -bf 0 -pix_fmt yuv420p -f h264 small.h264
cat big.h264 small.h264 > sizes.h264
ff -fflags +genpts -f h264 -framerate 25 -i sizes.h264 -c copy sizechange.mkv
rm -f big.h264 small.h264 sizes.h264

# Eight seconds, more than both queues hold, with half-second audio packets
# of 40 chunks each.
ff -f lavfi -i testsrc=size=32x24:rate=25:duration=8 -f lavfi -i "$mono:s=48000:d=8" \
    -af asetnsamples=n=24000 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le long.mkv

# Files that must not play, or must end early without harm.
ff -f lavfi -i "$mono:s=8000:d=0.5" -c:a pcm_s16le audioonly.wav
printf 'Not a video at all.\n' > notes.txt
: > empty.mkv
ff -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p whole.mp4
head -c "$(($(wc -c < whole.mp4) / 2))" whole.mp4 > truncated.mp4
head -c "$(($(wc -c < long.mkv) / 2))" long.mkv > truncated.mkv
rm -f whole.mp4
# A four-character code that no decoder knows.
ff -f lavfi -i color=c=black:s=32x24:r=25:d=0.4 -c:v mpeg4 unknown.avi
LC_ALL=C sed -i 's/FMP4/ZZZZ/g' unknown.avi
