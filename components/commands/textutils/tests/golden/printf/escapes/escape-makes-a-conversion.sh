printf '\045d\n' 42
