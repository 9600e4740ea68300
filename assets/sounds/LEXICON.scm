;; Pronunciations the stock lexicon gets wrong for this game.
;; "bow" is always the ribbon here: rhymes with "go", never the bend.
(lex.add.entry '("bow" n (((b ow) 1))))
(lex.add.entry '("bows" n (((b ow z) 1))))
;; A clear "hoo" so the cheer is not swallowed into "hu-ray".
(lex.add.entry '("hooray" j (((hh uw) 0) ((r ey) 1))))
;; The weak "an" of running speech ("an umbrella"), not the stressed citation form.
(lex.add.entry '("an" dt (((ax n) 0))))
