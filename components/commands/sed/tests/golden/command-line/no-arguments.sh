sed
