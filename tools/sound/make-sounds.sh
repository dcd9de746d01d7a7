#!/usr/bin/env bash
# Writes the game's sounds into Dis/zvuk/<language>/: the numbers one to ten spoken by
# festival (1.wav ... 10.wav), a cheerful chime for a right answer (right.ogg) and a soft two-note
# sound for a wrong one (wrong.ogg), all 22.05 kHz mono, silence trimmed and levelled to one
# loudness without clipping: the numbers as 16-bit WAV, the two others as Ogg Vorbis.
#
# The voices are festival's voices made from recordings of a speaker, msu_ru_nsh_clunits
# (festvox-ru) for Russian and cmu_us_slt_arctic_hts (festvox-us-slt-hts) for English: they keep a
# human voice's timbre and stress, where espeak-ng's formant voices sound buzzing and clipped,
# which matters most to a child who is learning the words. COUNT_VOICE=espeak-ng uses espeak-ng
# instead, for a machine without festival.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/Dis/zvuk}"
voice="${COUNT_VOICE:-festival}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The loudness every sound is brought to (RMS of the trimmed sound, dB of full scale), and the
# highest peak it may reach.
target_rms=-20
peak_limit=-1.5

ru_words=(один два три четыре пять шесть семь восемь девять десять)
en_words=(one two three four five six seven eight nine ten)

# Repeatable: the same sounds from the same tools, run after run.
sox() { command sox -R "$@"; }

stat() { # file, name of a line of sox's stats ("RMS lev dB", "Pk lev dB")
    sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 { print $(NF) }'
}

speak() { # language, word, output
    case "$voice" in
    festival)
        local festvoice=voice_msu_ru_nsh_clunits
        [ "$1" = en ] && festvoice=voice_cmu_us_slt_arctic_hts
        printf '%s\n' "$2" | text2wave -eval "($festvoice)" -o "$3" >/dev/null
        ;;
    espeak-ng)
        espeak-ng -v "$1" -s 140 -w "$3" "$2"
        ;;
    *) echo "make-sounds: unknown voice $voice" >&2; exit 1 ;;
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
        # again.
        sox "$work/level.wav" "$work/squeezed.wav" gain "$gain" \
            compand 0.002,0.08 "-90,-90,$((target_rms + 9)),$((target_rms + 9)),0,$((target_rms + 12))" 0 -90 0.002
        mv "$work/squeezed.wav" "$work/level.wav"
    done
    echo "make-sounds: $in cannot be levelled without clipping" >&2
    exit 1
}

# Trimmed of silence at both ends, low rumble taken out, as 22.05 kHz mono.
tidy() { # input, output
    sox "$1" -r 22050 -c 1 -b 16 "$work/trimmed.wav" highpass 70 \
        silence 1 0.01 -52d reverse silence 1 0.01 -52d reverse
    sox "$work/trimmed.wav" "$2" fade t 0.005 0 0.02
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

cheer "$work/right-raw.wav"
soft "$work/wrong-raw.wav"
for language in ru en; do
    mkdir -p "$out/$language"
    declare -n words="${language}_words"
    for i in "${!words[@]}"; do
        speak "$language" "${words[$i]}" "$work/spoken.wav"
        tidy "$work/spoken.wav" "$work/tidy.wav"
        level "$work/tidy.wav" "$out/$language/$((i + 1)).wav"
    done
    unset -n words
    for sound in right wrong; do
        level "$work/$sound-raw.wav" "$work/$sound.wav"
        rm -f "$out/$language/$sound".*
        sox "$work/$sound.wav" -C 6 "$out/$language/$sound.ogg"
    done
done
echo "sounds written to $out"
