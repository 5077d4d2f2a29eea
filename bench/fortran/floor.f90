! The cost floor of a whole run: the output arrays a run writes, with the same
! layouts, from a program that does nothing else.
! Usage: floor NLAY NROW NCOL NHK NSP NDC NYEARS OUTDIR
program floor
  implicit none
  integer :: nlay, nrow, ncol, nhk, nsp, ndc, nyears, k, i, j, y, m
  character(len=256) :: arg, dir
  integer, allocatable :: ibound(:,:)
  real, allocatable :: hk(:,:)
  real :: cu(11), sw(12), fl(12)
  call get_command_argument(1, arg); read(arg, *) nlay
  call get_command_argument(2, arg); read(arg, *) nrow
  call get_command_argument(3, arg); read(arg, *) ncol
  call get_command_argument(4, arg); read(arg, *) nhk
  call get_command_argument(5, arg); read(arg, *) nsp
  call get_command_argument(6, arg); read(arg, *) ndc
  call get_command_argument(7, arg); read(arg, *) nyears
  call get_command_argument(8, dir)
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
  ! Consumptive-use echo: every structure, year and month.
  open(32, file=trim(dir)//'/CUDATA.OUT', status='replace')
  do k = 1, ndc
    write(32, '(/,''  STRUCTURE ID - '',A12,''    NO. OF YRS OF DATA='',I5)') 'WD01000     ', nyears
    do y = 1, nyears
      write(32, '(/,''  YEAR    MON   CU REQ    DIV      LOSS'')')
      do m = 1, 12
        do i = 1, 11
          cu(i) = 10.0 * i + 0.37 * m + 1.3 * k
        end do
        write(32, '(2I6,20F9.2)') 1999 + y, m, (cu(i), i = 1, 11)
      end do
    end do
  end do
  close(32)
  ! Surface-water return file: a line per year and structure.
  open(91, file=trim(dir)//'/model.swr', status='replace')
  do y = 1, nyears
    do k = 1, ndc
      do m = 1, 12
        sw(m) = 3.0 * m + k
        fl(m) = 40.0 * m + k
      end do
      write(91, '(I4,1X,A12,12F8.0,F10.0,12F8.0,F10.0,1X,A24)') 1999 + y, 'WD01000     ', sw, sum(sw), fl, &
        120.0, 'North Side Canal        '
    end do
  end do
  close(91)
  if (nsp < 0) print *, nsp
end program floor
