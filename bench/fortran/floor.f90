! The cost floor of a whole run: the output arrays a run writes, with the same
! layouts, from a program that does nothing else.
! Usage: floor NLAY NROW NCOL NHK NSP OUTDIR
program floor
  implicit none
  integer :: nlay, nrow, ncol, nhk, nsp, k, i, j
  character(len=256) :: arg, dir
  integer, allocatable :: ibound(:,:)
  real, allocatable :: hk(:,:)
  call get_command_argument(1, arg); read(arg, *) nlay
  call get_command_argument(2, arg); read(arg, *) nrow
  call get_command_argument(3, arg); read(arg, *) ncol
  call get_command_argument(4, arg); read(arg, *) nhk
  call get_command_argument(5, arg); read(arg, *) nsp
  call get_command_argument(6, dir)
  allocate(ibound(nrow, ncol), hk(nrow, ncol))
  do j = 1, ncol
    do i = 1, nrow
      ibound(i, j) = mod(i + j, 3) - 1
      hk(i, j) = 5.0 + mod(i * 7 + j * 13, 97) * 1.37
    end do
  end do
  ! Grid echo: IBOUND of every layer.
  open(11, file=trim(dir)//'/MFGRID.OUT', status='replace')
  write(11, '(/,''     WIDTH OF COLUMNS'',/,5X,''COLUMN NO.   WIDTH'')')
  do j = 1, ncol
    write(11, '(5X,I5,7X,E11.4)') j, 1320.0
  end do
  do k = 1, nlay
    write(11, '(/,'' LAYER'',I3)') k
    do i = 1, nrow
      write(11, '(80I3)') (ibound(i, j), j = 1, ncol)
    end do
  end do
  close(11)
  ! Conductivity echo.
  open(99, file=trim(dir)//'/HYCN.OUT', status='replace')
  do k = 1, nhk
    write(99, '(/,'' HYDRAULIC CONDUCTIVITY DATA FOR LAYER '',I5,/)') k
    do i = 1, nrow
      write(99, '(10E10.4)') (hk(i, j), j = 1, ncol)
    end do
  end do
  close(99)
  if (nsp < 0) print *, nsp
end program floor
