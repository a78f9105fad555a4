// Holds the ui target's first source until the windows arrive.
