'use strict';
// The tones, as the PC's speaker made them: square waves one after another, each rising from
// and falling back to silence over 3 ms so that it does not click. A browser lets a page
// start sound only after a click, a tap or a key, so until then the tones are silent; the
// program keeps their timing either way.
//
// `showNote(shown)` is told, each time the sound may have started, whether the note asking for a
// click should show under the picture.
function makePageSound(showNote) {
  return {
    audio: null,
    queueEnd: 0,  // when the last queued tone or rest ends, in the audio clock's seconds
    voices: new Set(),
    level: 0.18,  // as loud as the speaker's samples, well short of full scale
    fadeSeconds: 0.003,

    allow() {
      if (!this.audio) {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) {
          showNote(false);  // no sound to ask for
          return;
        }
        this.audio = new AudioContext();
        this.audio.addEventListener('statechange', () => this.showNote());
      }
      if (this.audio.state !== 'running') {
        this.audio.resume().then(() => this.showNote(), () => {});
      }
      this.showNote();
    },

    showNote() {
      showNote(this.audio === null || this.audio.state !== 'running');
    },

    tone(frequency, seconds) {
      const audio = this.audio;
      if (!audio || audio.state !== 'running') {
        return;
      }
      const start = Math.max(audio.currentTime, this.queueEnd);
      const end = start + seconds;
      this.queueEnd = end;
      if (frequency <= 0) {
        return;
      }
      // A tone too short for two whole fades fades over half its length at each side.
      const fade = Math.min(this.fadeSeconds, seconds / 2);
      const oscillator = new OscillatorNode(audio, {type: 'square', frequency});
      const envelope = new GainNode(audio, {gain: 0});
      envelope.gain.setValueAtTime(0, start);
      envelope.gain.linearRampToValueAtTime(this.level, start + fade);
      envelope.gain.setValueAtTime(this.level, end - fade);
      envelope.gain.linearRampToValueAtTime(0, end);
      oscillator.connect(envelope).connect(audio.destination);
      oscillator.addEventListener('ended', () => {
        envelope.disconnect();
        this.voices.delete(oscillator);
      });
      this.voices.add(oscillator);
      oscillator.start(start);
      oscillator.stop(end);
    },

    silence() {
      for (const oscillator of this.voices) {
        oscillator.stop();
      }
      this.queueEnd = 0;
    },
  };
}
