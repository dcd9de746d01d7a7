#!/usr/bin/env bash
# Writes the game's sounds into Dis/zvuk: one folder a language, named by its two-letter code
# (Dis/zvuk/de), with the numbers one to ten spoken in that language (1.ogg ... 10.ogg), and
# beside the folders a cheerful chime for a right answer (right.ogg) and a soft two-note sound
# for a wrong one (wrong.ogg) that every language shares. All are 22.05 kHz mono Ogg Vorbis,
# silence trimmed and levelled to one loudness without clipping.
#
# Every number is spoken from its numeral ("3"): the engine reads it by its language's own
# rules, so no word is typed here. Where Debian has a festival voice made from recordings of a
# speaker of the language, that voice speaks (it keeps a human voice's timbre and stress, which
# matters most to a child learning the words); espeak-ng speaks the others. The table below
# says which voice each language has; tools/sound/README.md says why.
#
# Usage: make-sounds.sh [FOLDER] [CODE...]   (default: Dis/zvuk, every language of the table)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/Dis/zvuk}"
[ $# -gt 0 ] && shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# code, engine, voice
voices=(
    "ru festival msu_ru_nsh_clunits"
    "en festival cmu_us_slt_arctic_hts"
    "it festival lp_diphone"
    "cs festival czech_dita"
    "fi festival suo_fi_lj_diphone"
    "ca festival upc_ca_ona_hts"
    "uk espeak-ng uk"
    "de espeak-ng de"
    "fr espeak-ng fr-fr"
    "es espeak-ng es-419"
    "pt espeak-ng pt-br"
    "pl espeak-ng pl"
    "tr espeak-ng tr"
    "nl espeak-ng nl"
    "zh espeak-ng cmn"
    "ar espeak-ng ar"
    "hi espeak-ng hi"
)

# The loudness every sound is brought to (RMS of the trimmed sound, dB of full scale), and the
# highest peak it may reach.
target_rms=-20
peak_limit=-1.5
# Ogg Vorbis quality: 4 keeps speech at 22.05 kHz free of audible artefacts.
quality=4

# Repeatable: the same sounds from the same tools, run after run.
sox() { command sox -R "$@"; }

stat() { # file, name of a line of sox's stats ("RMS lev dB", "Pk lev dB")
    sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 { print $(NF) }'
}

speak() { # engine, voice, numeral, output
    case "$1" in
    festival) printf '%s\n' "$3" | text2wave -eval "(voice_$2)" -o "$4" >/dev/null ;;
    espeak-ng) espeak-ng -v "$2" -s 140 -w "$4" "$3" ;;
    *) echo "make-sounds: unknown engine $1" >&2; exit 1 ;;
    esac
}

# Brings a sound to the target loudness; where that would push its peaks over the limit, a fast
# limiter holds them under it first.
level() { # input, output
    local in="$1" out="$2" rms peak gain
    cp "$in" "$work/level.wav"
    for _ in 1 2 3 4; do
        rms=$(stat "$work/level.wav" "RMS lev dB")
        peak=$(stat "$work/level.wav" "Pk lev dB")
        gain=$(awk -v t="$target_rms" -v r="$rms" 'BEGIN { printf "%.2f", t - r }')
        if awk -v p="$peak" -v g="$gain" -v l="$peak_limit" 'BEGIN { exit !(p + g <= l) }'; then
            sox "$work/level.wav" -b 16 "$out" gain "$gain"
            return
        fi
        # Over the limit: squeeze the peaks above 9 dB under the target loudness, then measure
        # again. The squeeze works 12 dB lower and adds them back, so that no peak clips on
        # the way.
        sox "$work/level.wav" "$work/squeezed.wav" gain "$(awk -v g="$gain" 'BEGIN { print g - 12 }')" \
            compand 0.002,0.08 "-102,-102,$((target_rms - 3)),$((target_rms - 3)),-12,$((target_rms))" 12 -90 0.002
        mv "$work/squeezed.wav" "$work/level.wav"
    done
    echo "make-sounds: $in cannot be levelled without clipping" >&2
    exit 1
}

# Trimmed of silence at both ends (below -52 dB of the engine's full scale), low rumble taken out,
# as 22.05 kHz mono; 6 dB lower first, so that no filter clips a loud engine's peaks.
tidy() { # input, output
    sox "$1" -c 1 -b 16 "$work/trimmed.wav" gain -6 rate 22050 highpass 70 \
        silence 1 0.01 -58d reverse silence 1 0.01 -58d reverse
    sox "$work/trimmed.wav" "$2" fade t 0.005 0 0.02
}

# Levelled and written as Ogg Vorbis.
encode() { # input, output
    level "$1" "$work/levelled.wav"
    sox "$work/levelled.wav" -C "$quality" "$2"
}

cheer() { # output: a rising chime, C6 E6 G6 then a held C7, bright and short
    local parts=() i=0 f len
    for f in 1046.5 1318.5 1568.0 2093.0; do
        len=0.09
        [ "$f" = 2093.0 ] && len=0.32
        sox -n -r 22050 -c 1 -b 16 "$work/n$i.wav" synth "$len" sine "$f" sine "$((${f%.*} * 2))" \
            remix 1v0.8,2v0.2 fade t 0.004 "$len" 0.06
        parts+=("$work/n$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$1"
}

soft() { # output: two low, round notes falling gently (G4 then E4), like a kind "oh-oh"
    sox -n -r 22050 -c 1 -b 16 "$work/s0.wav" synth 0.2 sine 392 fade h 0.03 0.2 0.08
    sox -n -r 22050 -c 1 -b 16 "$work/s1.wav" synth 0.34 sine 329.6 fade h 0.03 0.34 0.2
    sox "$work/s0.wav" "$work/s1.wav" "$1" lowpass 1200
}

wanted=" $* "
mkdir -p "$out"
for entry in "${voices[@]}"; do
    read -r code engine voice <<<"$entry"
    [ $# -eq 0 ] || [[ "$wanted" == *" $code "* ]] || continue
    mkdir -p "$out/$code"
    rm -f "$out/$code"/[0-9]*.wav "$out/$code"/[0-9]*.ogg "$out/$code"/right.* "$out/$code"/wrong.*
    for n in 1 2 3 4 5 6 7 8 9 10; do
        speak "$engine" "$voice" "$n" "$work/spoken.wav"
        tidy "$work/spoken.wav" "$work/tidy.wav"
        encode "$work/tidy.wav" "$out/$code/$n.ogg"
    done
    echo "$code: $voice ($engine)"
done
cheer "$work/right-raw.wav"
soft "$work/wrong-raw.wav"
encode "$work/right-raw.wav" "$out/right.ogg"
encode "$work/wrong-raw.wav" "$out/wrong.ogg"
echo "sounds written to $out: $(find "$out" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')" \
    "bytes in $(find "$out" -type f | wc -l) files"
